#!/usr/bin/env bash
# Builds the game and its tests (release) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
cmake --preset release -DASTROWING_TESTS=ON >/dev/null
cmake --build --preset release -j "$(nproc)"
ctest --preset release -j "$(nproc)"
