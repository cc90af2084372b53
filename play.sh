#!/usr/bin/env bash
# Builds the game (release) and starts it; arguments are passed on to the game.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
cmake --preset release -DASTROWING_TESTS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/astrowing "$@"
