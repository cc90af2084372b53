# Every dependency comes from Debian's packages (or, for the web build, from the
# static prefix that tools/web/build-deps.sh makes).
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)
find_package(CLI11 REQUIRED CONFIG)
if(NOT EMSCRIPTEN)
  find_package(PNG REQUIRED)
endif()

add_library(astrowing_deps INTERFACE)
if(EMSCRIPTEN)
  target_link_libraries(astrowing_deps INTERFACE
    SDL2::SDL2-static SDL2_image::SDL2_image-static SDL2_ttf::SDL2_ttf-static
    SDL2_mixer::SDL2_mixer-static box2d::box2d nlohmann_json::nlohmann_json CLI11::CLI11)
else()
  target_link_libraries(astrowing_deps INTERFACE
    SDL2::SDL2
    box2d::box2d nlohmann_json::nlohmann_json CLI11::CLI11)
  # SDL2_mixer and the two dozen decoder libraries it brings are loaded when the audio output
  # opens, on the audio device's worker (src/platform/audio/mixer_library.h); SDL2_ttf and the ten
  # it brings, by the worker that opens the fonts at the start (src/platform/render/text_library.h);
  # libpng at the first screenshot (src/platform/render/screenshots.cpp): their headers only.
  target_include_directories(astrowing_deps INTERFACE
    $<TARGET_PROPERTY:SDL2_mixer::SDL2_mixer,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:SDL2_ttf::SDL2_ttf,INTERFACE_INCLUDE_DIRECTORIES>
    ${PNG_INCLUDE_DIRS})
endif()
# SDL2_image reads and writes every kind of picture and brings a dozen libraries with it: on the
# desktop the game writes its screenshots with libpng alone, and only the tools and tests that read
# pictures or write JPEGs load SDL2_image. (The browser build has it in the game.)
add_library(astrowing_picture_deps INTERFACE)
if(NOT EMSCRIPTEN)
  target_link_libraries(astrowing_picture_deps INTERFACE SDL2_image::SDL2_image)
endif()
