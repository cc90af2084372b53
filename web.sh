#!/usr/bin/env bash
# The phone build: Astrowing as a web page (WebAssembly), built into build/web.
#
#   ./web.sh                  installs what is missing, builds build/web/index.html with
#                             astrowing.js, .wasm and .data beside it
#   ./web.sh --test           ... then runs the unit tests under node (CTest) and the browser
#                             tests (headless Chromium as a touch phone)
#   ./web.sh --serve [--lan] [--port N]
#                             ... then serves build/web on http://127.0.0.1:N/ (default 8080);
#                             --lan listens on every interface and prints the addresses a
#                             phone on the same network can open
#
# Every step is skipped when its inputs did not change: the libraries (tools/web/build-deps.sh
# keeps a stamp), the configure step, the build (make), the browser test's npm packages.
# Environment: ASTROWING_WEB_JOBS (parallel jobs, default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
BUILD=$ROOT/build/web
BROWSER_TEST=$ROOT/tools/web/browser-test
JOBS=${ASTROWING_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}

test=0 serve=0 lan=0 port=8080
while (($#)); do
    case $1 in
        --test) test=1 ;;
        --serve) serve=1 ;;
        --lan) lan=1 ;;
        --port)
            [[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || { echo "web: --port needs a number" >&2; exit 2; }
            port=$2
            shift
            ;;
        -h | --help)
            sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
            exit 0
            ;;
        *)
            echo "web: unknown option $1 (see --help)" >&2
            exit 2
            ;;
    esac
    shift
done
if ((lan && !serve)); then
    echo "web: --lan goes with --serve" >&2
    exit 2
fi

# Seconds since the step began, for the summary lines.
t0=$SECONDS
took() {
    echo "web: $1 ($((SECONDS - t0)) s)"
    t0=$SECONDS
}

source "$ROOT/tools/packages.sh"
install_packages() { astrowing_install_packages "$@"; }

# ---- the libraries and the tools --------------------------------------------------------------
# build-deps.sh installs emscripten, node, CMake and make itself; the fonts are cut down to the
# game's characters (fontTools) and packed into the page; the page's icons go as palette pictures
# (pngquant).
tools/web/build-deps.sh
install_packages fonts-dejavu-core python3-fonttools pngquant
took "libraries ready"

# ---- configure and build ----------------------------------------------------------------------
if [[ ! -f $BUILD/CMakeCache.txt ]]; then
    emcmake cmake --preset web -DASTROWING_TESTS=ON >"$ROOT/build/web-configure.log" 2>&1 ||
        { tail -n 40 "$ROOT/build/web-configure.log" >&2; echo "web: configure failed" >&2; exit 1; }
    took "configured build/web"
fi
targets=(astrowing_site)
((test)) && targets+=(astrowing_platform_tests astrowing_tests)
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"
took "built build/web/index.html and its site"

# ---- tests ------------------------------------------------------------------------------------
if ((test)); then
    ctest --preset web -j "$JOBS"
    took "unit tests under node"

    install_packages chromium
    command -v npm >/dev/null || install_packages npm
    # playwright-core drives the Debian Chromium; it never downloads a browser of its own.
    stamp=$BROWSER_TEST/node_modules/.astrowing-lock
    lock=$(sha256sum "$BROWSER_TEST/package-lock.json" | cut -d' ' -f1)
    if [[ ! -f $stamp || $(cat "$stamp") != "$lock" ]]; then
        (cd "$BROWSER_TEST" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
        echo "$lock" >"$stamp"
        took "installed the browser test's packages"
    fi
    node "$BROWSER_TEST/run.js" "$BUILD"
    took "browser tests"
fi

# ---- serve ------------------------------------------------------------------------------------
if ((serve)); then
    host=127.0.0.1
    ((lan)) && host=0.0.0.0
    exec node "$ROOT/tools/web/serve.js" "$BUILD" --host "$host" --port "$port"
fi
