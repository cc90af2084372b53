#!/usr/bin/env bash
# Builds every library Astrowing links for the WebAssembly (phone browser) build into a private
# prefix of static libraries, from Debian's own source packages, with Debian's emscripten.
#
#   tools/web/build-deps.sh [PREFIX]      (default: <work>/prefix, i.e. <repo>/build/web-deps/prefix)
#
# Environment:
#   ASTROWING_WEB_WORK   work folder for apt state, sources, builds and the log
#                        (default: <repo>/build/web-deps)
#   ASTROWING_WEB_JOBS   parallel compile jobs (default: number of cores)
#   ASTROWING_WEB_FORCE  set to 1 to rebuild even when the prefix is up to date
#
# The prefix then holds SDL2, SDL2_image (stb backend), SDL2_ttf + FreeType, SDL2_mixer (no
# music decoders), Box2D, nlohmann_json, CLI11 and GoogleTest, each with its CMake
# package config, so that `emcmake cmake -DCMAKE_FIND_ROOT_PATH=PREFIX` finds them all.
# A stamp in the prefix records the script version: a second run with the same script is a no-op.
set -Eeuo pipefail

SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$SCRIPT_DIR/../.." && pwd)
WORK=${ASTROWING_WEB_WORK:-$REPO/build/web-deps}
PREFIX=${1:-$WORK/prefix}
JOBS=${ASTROWING_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Bump when the build recipe changes in a way the checksum below would not see.
RECIPE_VERSION=3

# Debian source packages, and the upstream versions this recipe was written for.
SOURCES=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype box2d nlohmann-json3 cli11 googletest)
declare -A EXPECTED=(
    [libsdl2]=2.26.5 [libsdl2-image]=2.6.3 [libsdl2-ttf]=2.20.1 [libsdl2-mixer]=2.6.2
    [freetype]=2.12.1 [box2d]=2.4.1 [nlohmann-json3]=3.11.2 [cli11]=2.1.2 [googletest]=1.12.1)
# Host tools: the compiler, node to run its output, CMake, and what `apt-get source` unpacks with.
HOST_PACKAGES=(emscripten nodejs node-acorn cmake make dpkg-dev xz-utils patch python3)

die() {
    echo "build-deps: error: $*" >&2
    exit 1
}

mkdir -p "$WORK/logs"
WORK=$(cd "$WORK" && pwd)
mkdir -p "$PREFIX"
PREFIX=$(cd "$PREFIX" && pwd)
LOG=$WORK/build-deps.log
STAMP=$PREFIX/.astrowing-web-deps.stamp
# The prefix is wiped before each build, so it must be one this script made (or an empty one).
OWNED=$PREFIX/.astrowing-web-deps.prefix
if [[ ! -f "$OWNED" ]]; then
    [[ -z "$(ls -A "$PREFIX")" ]] || die "$PREFIX is not empty and was not made by this script"
    : >"$OWNED"
fi

# The stamp: recipe version, a checksum of this script and its patches, and the compiler's version.
stamp_text() {
    echo "recipe $RECIPE_VERSION"
    (cd "$SCRIPT_DIR" && cat build-deps.sh patches/*.patch) | sha256sum | cut -d' ' -f1
    echo "emscripten $(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || echo none)"
}

# One run at a time per work folder.
exec 9>"$WORK/.lock"
flock -n 9 || die "another build-deps.sh is using $WORK"

if [[ "${ASTROWING_WEB_FORCE:-0}" != 1 && -f "$STAMP" ]] && [[ "$(cat "$STAMP")" == "$(stamp_text)" ]]; then
    echo "build-deps: $PREFIX is up to date (remove $STAMP or set ASTROWING_WEB_FORCE=1 to rebuild)"
    exit 0
fi

: >"$LOG"
echo "build-deps: building WebAssembly dependencies into $PREFIX"
echo "build-deps: log in $LOG"
START=$SECONDS

# step NAME COMMAND...: runs COMMAND with errexit in force (a bare `if cmd` would switch it off)
# and its output in logs/NAME.log, then appends that log to the main one.
step() {
    local name=$1
    shift
    local t0=$SECONDS log="$WORK/logs/$name.log" rc=0
    ( set -Eeuo pipefail; "$@" ) >"$log" 2>&1 &
    wait $! || rc=$?
    { echo "===== $name ($((SECONDS - t0)) s, exit $rc)"; cat "$log"; } >>"$LOG"
    if ((rc != 0)); then
        echo "build-deps: error: step '$name' failed (exit $rc); last lines of $log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
    printf 'build-deps:   %-16s ok (%d s)\n' "$name" $((SECONDS - t0))
}

# parallel NAME...: runs the build steps build_NAME side by side, failing if any failed.
parallel() {
    local -A pids=()
    local name failed=()
    for name in "$@"; do
        step "$name" "build_${name//-/_}" &
        pids[$name]=$!
    done
    for name in "$@"; do
        wait "${pids[$name]}" || failed+=("$name")
    done
    ((${#failed[@]} == 0)) || die "failed: ${failed[*]} (see $LOG)"
}

# ---------------------------------------------------------------------------------------------
# Host tools.
install_host_tools() {
    # shellcheck source=../packages.sh
    source "$SCRIPT_DIR/../packages.sh"
    astrowing_install_packages "${HOST_PACKAGES[@]}"
}

# ---------------------------------------------------------------------------------------------
# A private apt setup whose only sources are the machine's own Debian sources with deb-src
# added: the machine's apt configuration stays untouched.
APT_DIR=$WORK/apt

codename() {
    (. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
}

# Prints the machine's enabled deb822 stanzas for this release with `Types: deb deb-src`.
rewrite_deb822() {
    local release=$1
    shift
    awk -v release="$release" '
        function flush() {
            binary = types ~ /(^| )deb( |$)/
            this_release = release == "" || suites ~ ("(^| )" release)
            if (n > 0 && binary && enabled != "no" && this_release) {
                for (i = 1; i <= n; i++) print lines[i]
                print ""
            }
            n = 0; types = ""; enabled = ""; suites = ""
        }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        {
            line = $0
            if (tolower($1) == "types:") {
                types = substr($0, index($0, ":") + 1)
                line = "Types: deb deb-src"
            }
            if (tolower($1) == "enabled:") enabled = tolower($2)
            if (tolower($1) == "suites:") suites = substr($0, index($0, ":") + 1)
            lines[++n] = line
        }
        END { flush() }' "$@"
}

# Prints the machine's one-line `deb` entries for this release, each followed by its deb-src twin.
rewrite_one_line() {
    local release=$1
    shift
    awk -v release="$release" '
        $1 != "deb" { next }
        {
            # deb [options] uri suite components...: find the suite past any [ ... ] options.
            i = 2
            if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
            suite = $(i + 1)
            if (release != "" && index(suite, release) != 1) next
            print
            sub(/^deb/, "deb-src")
            print
        }' "$@"
}

setup_apt() {
    local release
    release=$(codename)
    mkdir -p "$APT_DIR"/{etc/sources.list.d,etc/preferences.d,lists/partial,cache/archives/partial,state}
    rm -f "$APT_DIR"/etc/sources.list.d/*
    : >"$APT_DIR/state/status"
    : >"$APT_DIR/etc/sources.list"

    local deb822=() one_line=() f
    for f in /etc/apt/sources.list.d/*.sources; do [[ -f $f ]] && deb822+=("$f"); done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do [[ -f $f ]] && one_line+=("$f"); done
    if ((${#deb822[@]})); then
        rewrite_deb822 "$release" "${deb822[@]}" >"$APT_DIR/etc/sources.list.d/machine.sources"
    fi
    if ((${#one_line[@]})); then
        rewrite_one_line "$release" "${one_line[@]}" >"$APT_DIR/etc/sources.list"
    fi
    if [[ ! -s "$APT_DIR/etc/sources.list.d/machine.sources" && ! -s "$APT_DIR/etc/sources.list" ]]; then
        echo "no Debian '$release' entries in /etc/apt/sources.list{,.d/}" >&2
        return 1
    fi
    echo "--- private source list (release '$release'):"
    for f in "$APT_DIR"/etc/sources.list.d/machine.sources "$APT_DIR/etc/sources.list"; do
        [[ ! -s $f ]] || cat "$f"
    done

    cat >"$APT_DIR/apt.conf" <<EOF
Dir::State "$APT_DIR/state";
Dir::State::lists "$APT_DIR/lists";
Dir::State::status "$APT_DIR/state/status";
Dir::Cache "$APT_DIR/cache";
Dir::Etc::sourcelist "$APT_DIR/etc/sources.list";
Dir::Etc::sourceparts "$APT_DIR/etc/sources.list.d";
Dir::Etc::preferences "$APT_DIR/etc/preferences";
Dir::Etc::preferencesparts "$APT_DIR/etc/preferences.d";
APT::Sandbox::User "$(id -un)";
EOF
    APT_CONFIG="$APT_DIR/apt.conf" apt-get update
}

# Downloads the source packages (kept between runs) and unpacks fresh trees with Debian's
# patches applied, then this recipe's own patches.
SRC=$WORK/src
fetch_sources() {
    mkdir -p "$SRC/download" "$SRC/empty"
    cd "$SRC/download"
    APT_CONFIG="$APT_DIR/apt.conf" apt-get source --download-only "${SOURCES[@]}"
    local pkg dsc dir version
    : >"$SRC/versions.txt"
    for pkg in "${SOURCES[@]}"; do
        # The .dsc of the version apt picked, as named in its download list (asked from an empty
        # folder: where the files are already present apt lists nothing).
        dsc=$(cd "$SRC/empty" && APT_CONFIG="$APT_DIR/apt.conf" apt-get source --print-uris "$pkg" |
            awk '$2 ~ /\.dsc$/ { print $2; exit }')
        [[ -n $dsc && -f $SRC/download/$dsc ]] || { echo "no .dsc downloaded for $pkg" >&2; return 1; }
        version=${dsc#"${pkg}_"}
        version=${version%.dsc}
        dsc=$SRC/download/$dsc
        dir=$SRC/$pkg
        rm -rf "$dir"
        dpkg-source --no-check -x "$dsc" "$dir"
        local upstream=${version%-*}
        upstream=${upstream%%+*}
        echo "$pkg $version" >>"$SRC/versions.txt"
        if [[ $upstream != "${EXPECTED[$pkg]}" ]]; then
            echo "warning: $pkg is $upstream, this recipe was written for ${EXPECTED[$pkg]}"
        fi
    done
    cat "$SRC/versions.txt"
    # SDL2_image's package config asks for libjpeg and libpng even when stb_image decodes them.
    patch -d "$SRC/libsdl2-image" -p1 --forward <"$SCRIPT_DIR/patches/sdl2-image-stb-config.patch"
    # SDL's software renderer goes into a program only when it asks for it (the unit tests do).
    patch -d "$SRC/libsdl2" -p1 --forward <"$SCRIPT_DIR/patches/sdl2-software-renderer-on-request.patch"
}

# ---------------------------------------------------------------------------------------------
# The builds: each one configures a fresh tree with emcmake and installs into the prefix. Every
# first visit of the phone page downloads the libraries' code: they are built for size (-Os).
# Exceptions are WebAssembly's own (-fwasm-exceptions), as in the game: every object of one
# program must use the same kind, and emscripten's older JavaScript-based kind routes every call
# that may throw through JavaScript, which makes the code larger and a slow phone's start slower.
# They are compiled for link-time optimisation, as the game is (cmake/Web.cmake): the page's link
# optimises them with the game's code (3 KB smaller, brotli).
BUILD=$WORK/build
FLAGS="-fwasm-exceptions -ffp-contract=off -flto"

cmake_install() {
    local name=$1 src=$2
    shift 2
    rm -rf "${BUILD:?}/$name"
    emcmake cmake --no-warn-unused-cli -S "$src" -B "$BUILD/$name" \
        -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
        -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
        "$@"
    cmake --build "$BUILD/$name" -j "$JOBS"
    cmake --install "$BUILD/$name"
}

build_sdl2() {
    # No iconv from the C library: it brings every legacy Asian character set's tables, and SDL's
    # own converter handles the UTF-8 the game uses.
    # SDL's lean build (SDL_internal.h): no YUV formats, no RLE and no specialised blitters (a
    # blit goes through SDL's one general converter): the page draws with WebGL and converts a
    # picture at most once, and the blitters are a sixth of the program it downloads. The
    # software renderer stays for the unit tests under node, which draw with it, but a program
    # links it only when it asks for it (patches/sdl2-software-renderer-on-request.patch): the
    # page, which draws with WebGL, leaves it and the blitters only it calls out.
    # No offscreen video driver (and the EGL it brings) and no disk audio driver: the page uses
    # the browser's, the tests the dummy ones.
    FLAGS="$FLAGS -DSDL_LEAN_AND_MEAN=1 -DSDL_VIDEO_RENDER_SW=1" \
        cmake_install sdl2 "$SRC/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_SYSTEM_ICONV=OFF \
        -DSDL_OFFSCREEN=OFF -DSDL_DISKAUDIO=OFF
}

build_freetype() {
    # The game opens TrueType fonts only: FreeType keeps its TrueType driver, the tables it reads
    # (sfnt) and its anti-aliasing rasteriser, and leaves out the drivers of every other font
    # format (CFF, Type 1, CID, PFR, Type 42, Windows FNT, PCF, BDF), their PostScript helpers
    # and the SDF and SVG renderers: a tenth of the page's program that no start uses.
    # Nor the auto-hinter: the game's fonts are hinted TrueType fonts, which the TrueType driver's
    # bytecode interpreter hints at the game's (normal) hinting, so the auto-hinter never runs;
    # nor the monochrome rasteriser: the game draws anti-aliased ("blended") text only.
    cat >"$SRC/freetype/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
    # Nor what a TrueType font of the game's never needs: compressed (WOFF) fonts, variable fonts,
    # colour layers, embedded bitmaps and BDF properties, Mac resource forks, glyph names.
    sed -i -E 's,^#define (FT_CONFIG_OPTION_(USE_ZLIB|MAC_FONTS|POSTSCRIPT_NAMES|ADOBE_GLYPH_LIST)|TT_CONFIG_OPTION_(GX_VAR_SUPPORT|COLOR_LAYERS|EMBEDDED_BITMAPS|BDF))$,/* & */,' \
        "$SRC/freetype/include/freetype/config/ftoption.h"
    cmake_install freetype "$SRC/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_box2d() {
    cmake_install box2d "$SRC/box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
        -DBOX2D_BUILD_DOCS=OFF
}

build_nlohmann_json() {
    cmake_install nlohmann-json "$SRC/nlohmann-json3" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

build_cli11() {
    cmake_install cli11 "$SRC/cli11" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
        -DCLI11_BUILD_DOCS=OFF -DCLI11_INSTALL=ON
}

build_googletest() {
    # No pthreads: the unit tests run single-threaded under node.
    cmake_install googletest "$SRC/googletest" -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON \
        -DINSTALL_GTEST=ON
}

build_sdl2_image() {
    cmake_install sdl2-image "$SRC/libsdl2-image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF \
        -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
}

build_sdl2_ttf() {
    cmake_install sdl2-ttf "$SRC/libsdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
        -DSDL2TTF_HARFBUZZ=OFF
}

build_sdl2_mixer() {
    # The game synthesises every sound and hands the mixer raw samples: no music decoders, not
    # even WAV music (a WAV sound effect is read by SDL itself).
    cmake_install sdl2-mixer "$SRC/libsdl2-mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=OFF \
        -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
}

write_manifest() {
    mkdir -p "$PREFIX/share/astrowing-web-deps"
    {
        echo "# Built by tools/web/build-deps.sh with $(emcc --version | head -n 1)"
        cat "$SRC/versions.txt"
    } >"$PREFIX/share/astrowing-web-deps/versions.txt"
    ls "$PREFIX/lib"/*.a
}

# ---------------------------------------------------------------------------------------------
# emcc's optimiser needs node's acorn; Debian installs it outside node's default search path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

rm -f "$STAMP"
step host-tools install_host_tools
command -v emcmake >/dev/null || die "emcmake not found after installing emscripten"
step apt-setup setup_apt
step sources fetch_sources
# A fresh prefix: nothing stale from an older recipe survives.
find "$PREFIX" -mindepth 1 ! -path "$OWNED" -delete
echo "build-deps: compiling with $JOBS jobs"
parallel sdl2 freetype box2d nlohmann-json cli11 googletest
parallel sdl2-image sdl2-ttf sdl2-mixer
step manifest write_manifest
stamp_text >"$STAMP"
echo "build-deps: done in $((SECONDS - START)) s; prefix $PREFIX"
