#!/usr/bin/env bash
# Builds the web smoke project (tools/web/smoke) against the WebAssembly prefix and runs it
# and its unit tests under node through CTest. Exits non-zero if anything fails. It configures
# the way the game's web build will (emcmake's own test emulator, no NODE_PATH), so that the
# fixes in cmake/Web.cmake are what make it pass.
#
#   tools/web/smoke.sh [PREFIX]      (default: <repo>/build/web-deps/prefix)
#
# Environment: ASTROWING_WEB_BUILD_TYPE (default Release), SMOKE_FONT (a .ttf to render with;
# default DejaVu Sans from fonts-dejavu-core, installed when missing).
set -Eeuo pipefail

SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$SCRIPT_DIR/../.." && pwd)
PREFIX=${1:-$REPO/build/web-deps/prefix}
BUILD=$REPO/build/web-smoke
BUILD_TYPE=${ASTROWING_WEB_BUILD_TYPE:-Release}
FONT=${SMOKE_FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}

die() {
    echo "smoke: error: $*" >&2
    exit 1
}

[[ -f $PREFIX/.astrowing-web-deps.stamp ]] ||
    die "no finished prefix at $PREFIX: run tools/web/build-deps.sh first"
PREFIX=$(cd "$PREFIX" && pwd)
if [[ ! -f $FONT && -z ${SMOKE_FONT:-} ]]; then
    echo "smoke: installing fonts-dejavu-core for the test font"
    if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
    install=("${sudo[@]}" apt-get install -y --no-install-recommends fonts-dejavu-core)
    "${install[@]}" >/dev/null || { "${sudo[@]}" apt-get update >/dev/null && "${install[@]}" >/dev/null; }
fi
[[ -f $FONT ]] || die "font $FONT not found (set SMOKE_FONT)"

command -v node >/dev/null || command -v nodejs >/dev/null || die "node not found"

rm -rf "$BUILD"
emcmake cmake -S "$SCRIPT_DIR/smoke" -B "$BUILD" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DSMOKE_FONT="$FONT" >"$BUILD.configure.log" 2>&1 ||
    { tail -n 40 "$BUILD.configure.log" >&2; die "configure failed (log: $BUILD.configure.log)"; }
cmake --build "$BUILD" -j "$(nproc)" ||
    die "build failed"
(cd "$BUILD" && ctest --output-on-failure) || die "tests failed"
echo "smoke: web_smoke reported:"
grep -h '"result":' "$BUILD/Testing/Temporary/LastTest.log"
echo "smoke: the web prefix works (page: $BUILD/index.html)"
