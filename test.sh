#!/usr/bin/env bash
# Builds the game and its tests (release) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
# ASTROWING_WERROR=ON (CI sets it) makes every compiler warning an error.
cmake --preset release -DASTROWING_TESTS=ON -DASTROWING_WERROR="${ASTROWING_WERROR:-OFF}" >/dev/null
cmake --build --preset release -j "$(nproc)"
ctest --preset release -j "$(nproc)"
