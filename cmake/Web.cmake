# Emscripten-only settings for Astrowing's web (phone browser) build.
#
# The libraries come from the static prefix that tools/web/build-deps.sh makes; configure with
#   emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release \
#       -DCMAKE_FIND_ROOT_PATH=$PWD/build/web-deps/prefix \
#       "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch"
# (the "web" preset holds the same settings: `emcmake cmake --preset web`, which ./web.sh runs),
# then call astrowing_web_target() on the game and astrowing_web_test_target() on the unit tests.
#
# Everything is compiled and linked with WebAssembly's own exceptions (-fwasm-exceptions, as the
# libraries are: tools/web/build-deps.sh): emscripten turns exception catching off otherwise, and
# its JavaScript-based exceptions route every call that may throw through JavaScript, which
# costs a slow phone 0.4 s of its start and makes the program larger.
include_guard(GLOBAL)
if(NOT EMSCRIPTEN)
    return()
endif()

get_filename_component(ASTROWING_WEB_TOOLS "${CMAKE_CURRENT_LIST_DIR}/../tools/web" ABSOLUTE)

# emcc runs node's acorn when it optimises the JavaScript of a link at -O1 and above; Debian
# installs acorn in a folder outside the default search path of some node builds.
set(ASTROWING_WEB_NODE_PATH "/usr/share/nodejs" CACHE PATH "Folder where node finds emcc's acorn module")

# Node runs the unit tests. Emscripten 3.1.6 output loads its .wasm with fetch() when fetch exists,
# and node 18+'s fetch cannot read a file path, so node needs --no-experimental-fetch; emcmake's
# default emulator adds --experimental-wasm-threads, which node 20 rejects. The emulator below
# keeps only the flags this node accepts. It is read when a test is declared: include this file
# before the tests' folder, or pass the same emulator on the command line.
find_program(ASTROWING_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH)
set(_astrowing_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
if(NOT _astrowing_emulator AND ASTROWING_NODE)
    set(_astrowing_emulator "${ASTROWING_NODE}")
endif()
if(_astrowing_emulator)
    list(GET _astrowing_emulator 0 _astrowing_node)
    get_filename_component(_astrowing_node_name "${_astrowing_node}" NAME)
    if(_astrowing_node_name MATCHES "^node(js)?$")
        set(_astrowing_flags "${_astrowing_emulator}")
        list(REMOVE_AT _astrowing_flags 0)
        list(APPEND _astrowing_flags --no-experimental-fetch)
        list(REMOVE_DUPLICATES _astrowing_flags)
        set(_astrowing_fixed "${_astrowing_node}")
        foreach(flag IN LISTS _astrowing_flags)
            execute_process(COMMAND "${_astrowing_node}" ${flag} -e 0
                RESULT_VARIABLE accepted OUTPUT_QUIET ERROR_QUIET)
            if(accepted EQUAL 0)
                list(APPEND _astrowing_fixed ${flag})
            endif()
        endforeach()
        if(NOT "${_astrowing_fixed}" STREQUAL "${CMAKE_CROSSCOMPILING_EMULATOR}")
            set(CMAKE_CROSSCOMPILING_EMULATOR "${_astrowing_fixed}" CACHE STRING
                "Runs the WebAssembly test programs" FORCE)
        endif()
    endif()
endif()

# Every first visit downloads the page: the game is compiled and linked for size. -Os keeps the
# inlining that the frame loop needs (-Oz is a few per cent smaller and measurably slower).
set(ASTROWING_WEB_OPT "-Os" CACHE STRING "Optimisation flag of the web build's release page")
# Compiled for link-time optimisation: the link then optimises the game's code together with the C
# and C++ libraries (emscripten links their LTO builds), which makes the page's program 12 KB
# smaller (brotli).
set(CMAKE_CXX_FLAGS_RELEASE "${ASTROWING_WEB_OPT} -flto -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "${ASTROWING_WEB_OPT} -flto -DNDEBUG")
# The link's own optimisation (binaryen's passes over the whole program): -Oz there makes the
# page's program 5 KB smaller (brotli) with its first frame and its frame times as at -Os.
set(ASTROWING_WEB_LINK_OPT "-Oz" CACHE STRING "Optimisation flag of the web build's release page at link time")

# libc++ 13 only has <experimental/coroutine> (see src/platform/core/coro.h), which clang 14 flags as
# deprecated; nothing can be done about it with this toolchain.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# What every web program needs: a .js entry (linking straight to .html fails at -O1 and above),
# exceptions, a heap that grows, and SDL2's audio glue (SDL2 resumes the browser's audio
# context on the first touch and calls back into the program through dynCall).
function(_astrowing_web_common target)
    set_target_properties(${target} PROPERTIES
        SUFFIX ".js"
        CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${ASTROWING_WEB_NODE_PATH}"
        C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${ASTROWING_WEB_NODE_PATH}")
    target_compile_options(${target} PRIVATE
        -fwasm-exceptions $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
    target_link_options(${target} PRIVATE
        -fwasm-exceptions
        $<$<CONFIG:Release>:-flto>
        -sALLOW_MEMORY_GROWTH=1
        "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${ASTROWING_WEB_TOOLS}/library-funcs.json"
        # Saves live in IndexedDB: the game mounts IDBFS and calls FS.syncfs.
        -lidbfs.js)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ASTROWING_WEB_TOOLS}/library-funcs.json")
endfunction()

# astrowing_web_target(<target> [SHELL <page.html>] [TITLE <text>] [PRELOAD <path>[@<mount>]...]
#                      [FONTS <font.ttf>...] [PRE_JS <file>...] [EXPORTS <C function>...]
#                      [ART_TOOL <target> TITLE_FONT <bold.ttf> [PAINTER <target>] [LATER <path>@<mount>...]])
#
# Makes <target> a page for the phone browser: <target>.js, .wasm and (with PRELOAD) .data, plus
# index.html beside them from SHELL (default tools/web/index.html, in which @ASTROWING_WEB_SCRIPT@
# and @ASTROWING_WEB_TITLE@ are filled in). Each PRELOAD file or folder (the game's font, its
# data) is packed into <target>.data and mounted at <mount> (default: the same path) before
# main() starts; with ART_TOOL (a site) each is a single file, and the page places it while
# main() runs, before the game is set up; a <mount> without a leading slash names a block that the
# program takes into its own memory (tools/web/pack.js). The LATER files come after them in the
# data file: the page hands over the first ones as soon as they are in, and those once the whole
# file is (what the first frame does not need). Each PRE_JS file runs before the program (it sees FS, IDBFS and the run
# dependencies). Each FONTS file is cut down to the characters the game's sources can show
# (tools/web/subset_fonts.py) and packed at its own path. EXPORTS names extern "C" functions the page calls through Module.ccall/cwrap;
# naming them here also links them in from the static libraries. The page can use Module.FS.
# PAINTER (a site, with astrowing_web_painter_target) is the page's starfield painter: it goes in
# the site beside the program, and the page paints the first scene's starfield with it.
function(astrowing_web_target target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHELL;TITLE;ART_TOOL;TITLE_FONT;PAINTER" "PRELOAD;LATER;FONTS;PRE_JS;EXPORTS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "astrowing_web_target: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_SHELL)
        set(arg_SHELL "${ASTROWING_WEB_TOOLS}/index.html")
    endif()
    if(NOT arg_TITLE)
        set(arg_TITLE "Astrowing")
    endif()

    _astrowing_web_common(${target})
    target_link_options(${target} PRIVATE "SHELL:--js-library ${ASTROWING_WEB_TOOLS}/page-library.js")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ASTROWING_WEB_TOOLS}/page-library.js")
    # The file system stays in the program even when only JavaScript uses it (IDBFS, preloads).
    target_link_options(${target} PRIVATE -sFORCE_FILESYSTEM=1 $<$<CONFIG:Release>:${ASTROWING_WEB_LINK_OPT}>)
    # The release page: binaryen's size passes a second time over the whole program (2.5 KB
    # smaller, brotli) and emscripten's small allocator in place of dlmalloc (2 KB smaller).
    target_link_options(${target} PRIVATE
        $<$<CONFIG:Release>:-sBINARYEN_EXTRA_PASSES=-Oz> $<$<CONFIG:Release>:-sMALLOC=emmalloc>)
    # SDL's renderer needs no WebGL extension, and turning on every one the browser offers when
    # the context is made costs a slow phone a twentieth of a second before its first frame.
    target_link_options(${target} PRIVATE -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0)
    # The page runs in a browser's window only: none of the loader's code for node or workers.
    target_link_options(${target} PRIVATE -sENVIRONMENT=web)
    # The fonts, subset at build time: a new character in the sources gives a new subset.
    if(arg_FONTS)
        find_program(ASTROWING_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
        if(NOT ASTROWING_PYTHON3)
            message(FATAL_ERROR "the web page's fonts need Debian's python3 and python3-fonttools")
        endif()
        set(font_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-fonts")
        file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/*.cpp" "${PROJECT_SOURCE_DIR}/src/*.h")
        set(subset_fonts)
        foreach(font IN LISTS arg_FONTS)
            get_filename_component(font_name "${font}" NAME)
            list(APPEND subset_fonts "${font_dir}/${font_name}")
            list(APPEND arg_PRELOAD "${font_dir}/${font_name}@${font}")
        endforeach()
        add_custom_command(OUTPUT ${subset_fonts}
            COMMAND "${ASTROWING_PYTHON3}" "${ASTROWING_WEB_TOOLS}/subset_fonts.py" "${font_dir}"
                    "${PROJECT_SOURCE_DIR}/src" ${arg_FONTS}
            DEPENDS "${ASTROWING_WEB_TOOLS}/subset_fonts.py" ${arg_FONTS} ${text_sources}
            COMMENT "Cutting the page's fonts down to the game's characters" VERBATIM)
        add_custom_target(${target}_fonts DEPENDS ${subset_fonts})
        add_dependencies(${target} ${target}_fonts)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${subset_fonts})
    endif()
    # A page with a site (ART_TOOL) fetches its data file itself, beside the program, and the
    # program starts before it is in (tools/web/pack.js packs it; single files only); otherwise
    # emscripten's file packager packs it and the program waits for it.
    set(site_data)
    set(site_data_files)
    foreach(item IN LISTS arg_PRELOAD)
        # The file packager takes a path outside the build folder only with an explicit mount.
        if(NOT item MATCHES "@" AND IS_ABSOLUTE "${item}")
            set(item "${item}@${item}")
        endif()
        string(REGEX REPLACE "@.*$" "" host_path "${item}")
        if(arg_ART_TOOL)
            list(APPEND site_data "${item}")
            list(APPEND site_data_files "${host_path}")
            continue()
        endif()
        target_link_options(${target} PRIVATE "SHELL:--preload-file ${item}")
        if(NOT IS_DIRECTORY "${host_path}")
            set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${host_path}")
        endif()
    endforeach()
    list(JOIN site_data "," site_data)
    if(arg_LATER AND NOT arg_ART_TOOL)
        message(FATAL_ERROR "astrowing_web_target: LATER files need a site (ART_TOOL)")
    endif()
    set(site_later)
    if(arg_LATER)
        list(JOIN arg_LATER "," site_later)
        string(PREPEND site_later "--later;")
        foreach(item IN LISTS arg_LATER)
            string(REGEX REPLACE "@.*$" "" host_path "${item}")
            list(APPEND site_data_files "${host_path}")
        endforeach()
    endif()

    foreach(file IN LISTS arg_PRE_JS)
        target_link_options(${target} PRIVATE "SHELL:--pre-js ${file}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${file}")
    endforeach()
    set(exported _main)
    foreach(fn IN LISTS arg_EXPORTS)
        list(APPEND exported _${fn})
    endforeach()
    list(JOIN exported "," exported)
    target_link_options(${target} PRIVATE
        "-sEXPORTED_FUNCTIONS=${exported}" "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS")

    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
        set(output_name ${target})
    endif()
    set(ASTROWING_WEB_SCRIPT "${output_name}.js")
    set(ASTROWING_WEB_TITLE "${arg_TITLE}")
    set(page "${CMAKE_CURRENT_BINARY_DIR}/${target}-index.html")
    configure_file("${arg_SHELL}" "${page}" @ONLY)
    if(NOT arg_ART_TOOL)
        # Copied on every build of <target> (a changed page needs no new link).
        add_custom_target(${target}_page
            COMMAND "${CMAKE_COMMAND}" -E make_directory "$<TARGET_FILE_DIR:${target}>"
            COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${page}" "$<TARGET_FILE_DIR:${target}>/index.html"
            VERBATIM)
        add_dependencies(${target} ${target}_page)
        return()
    endif()

    # The site (tools/web/pack.js): the page with versioned file names, the manifest, the worker,
    # the pictures ART_TOOL paints (run under node), compressed copies and site.json, which is what
    # serve.js serves. <target>_site builds it; it runs after every build of <target>.
    set(art_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-art")
    set(icons icon-180.png icon-192.png icon-512.png icon-maskable-192.png icon-maskable-512.png)
    set(art_files ${icons} ship.png title.png bar-frame.png bar-fill.png)
    list(TRANSFORM art_files PREPEND "${art_dir}/")
    # The icons go as palette pictures (pngquant: 256 colours, dithered), as icons are served: a
    # browser asks for one as soon as the page names its manifest, and a 512-pixel one painted in
    # full colour is a third of a megabyte. So do the loading screen's ship and bar, which every
    # first visit downloads (the title stays in full colour: the menu's own must match it).
    find_program(ASTROWING_PNGQUANT pngquant REQUIRED)
    set(quantise_icons)
    foreach(icon IN LISTS icons ITEMS ship.png bar-frame.png bar-fill.png)
        list(APPEND quantise_icons COMMAND "${ASTROWING_PNGQUANT}" --force --speed 1 --strip
             --output "${art_dir}/${icon}" "${art_dir}/${icon}")
    endforeach()
    add_custom_command(OUTPUT ${art_files}
        COMMAND "${CMAKE_COMMAND}" -E rm -rf "${art_dir}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${art_dir}"
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:${arg_ART_TOOL}>" "${art_dir}" "${arg_TITLE_FONT}"
        ${quantise_icons}
        DEPENDS ${arg_ART_TOOL} "${arg_TITLE_FONT}"
        COMMENT "Painting the page's icons and loading screen" VERBATIM)
    set(painter)
    if(arg_PAINTER)
        set(painter --painter "$<TARGET_FILE:${arg_PAINTER}>")
    endif()
    add_custom_target(${target}_site ALL
        COMMAND "${ASTROWING_NODE}" "${ASTROWING_WEB_TOOLS}/pack.js" --dir "$<TARGET_FILE_DIR:${target}>"
                --shell "${page}" --sw "${ASTROWING_WEB_TOOLS}/sw.js" --art "${art_dir}"
                --name "${output_name}" --title "${arg_TITLE}" --data "${site_data}" ${site_later} ${painter}
        DEPENDS ${art_files} "${ASTROWING_WEB_TOOLS}/pack.js" "${ASTROWING_WEB_TOOLS}/sw.js" "${page}" ${site_data_files}
        COMMENT "Packing the page's site" VERBATIM)
    add_dependencies(${target}_site ${target} ${arg_PAINTER})
endfunction()

# astrowing_web_painter_target(<target>)
#
# Makes <target> the page's starfield painter (tools/web/starfield_painter.cpp): a standalone
# WebAssembly module, <target>.wasm, with no JavaScript of its own, that the page runs while the
# program downloads. Every byte of it is on a first visit's wire, before the program: no
# exception handling (a throw ends the module), no file system, the small allocator, a small stack
# and a fixed heap (two tiles fit; nothing to import for growing it). It is compiled at -O2:
# emcc compiles -Os and -Oz code with -fno-inline-functions (its INLINING_LIMIT), which leaves
# even the smallest helpers as calls, and with them inlined the painter is a fifth smaller
# (6.7 KB of brotli) and paints twice as fast. Give it to astrowing_web_target() as its PAINTER.
function(astrowing_web_painter_target target)
    set_target_properties(${target} PROPERTIES SUFFIX ".wasm")
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options)
        list(REMOVE_ITEM options -fwasm-exceptions)
        set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    # After the build type's -Os, which would otherwise leave the limit on.
    target_compile_options(${target} PRIVATE -O2 -sINLINING_LIMIT=0)
    target_link_options(${target} PRIVATE -O2 -sINLINING_LIMIT=0 -sSTANDALONE_WASM=1 --no-entry -sFILESYSTEM=0
        -sMALLOC=emmalloc -sTOTAL_STACK=65536 -sINITIAL_MEMORY=4194304
        -sEXPORTED_FUNCTIONS=_paint_starfield)
endfunction()

# astrowing_web_test_target(<target>)
#
# Makes <target> a test program that node runs: it sees the host's files (NODERAWFS) and the
# shell's environment, returns main()'s exit code, and needs no --no-experimental-fetch. Call it
# before gtest_discover_tests() or add_test() on the target.
function(astrowing_web_test_target target)
    _astrowing_web_common(${target})
    # The tests draw with SDL's software renderer, which SDL links only into a program that names
    # it (the page draws with WebGL and goes without it and its blitters).
    target_link_options(${target} PRIVATE
        -sNODERAWFS=1
        -sEXIT_RUNTIME=1
        -Wl,--undefined=SW_RenderDriver
        "SHELL:--pre-js ${ASTROWING_WEB_TOOLS}/node-test-pre.js")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ASTROWING_WEB_TOOLS}/node-test-pre.js")
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}")
    endif()
endfunction()
