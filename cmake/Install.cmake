# What `cmake --install` puts on a desktop, and the package cpack makes of it (GNU install
# directories): the program in bin/, its menu entry, its icons at the sizes an icon theme looks
# for, its software-centre listing and its manual page in share/. The program carries its sprites;
# the only files it opens at run time are the two DejaVu fonts of Debian's fonts-dejavu-core
# (/usr/share/fonts/truetype/dejavu), which the package depends on.
include(GNUInstallDirs)

set(ASTROWING_APP_ID io.github.astrowing.Astrowing)
set(ASTROWING_RELEASE_DATE 2026-12-24)
set(ASTROWING_HOMEPAGE "https://astrowing.example" CACHE STRING
    "The game's web address: the listing's homepage, under which docs/screenshots/ is published")
# The README's screenshots (docs/screenshots, see tools/screenshots), which the listing shows.
set(ASTROWING_SHOT_WIDTH 270)
set(ASTROWING_SHOT_HEIGHT 480)
set(desktop_dir "${CMAKE_CURRENT_SOURCE_DIR}/data/desktop")

# The icons, painted by the game's art when the game is built.
add_executable(desktop_art tools/desktop_art.cpp)
target_link_libraries(desktop_art PRIVATE astrowing_art astrowing_picture_deps)
set(icon_dir "${CMAKE_CURRENT_BINARY_DIR}/icons")
set(icon_sizes 48 64 128 256 512)
set(icon_files "")
foreach(size IN LISTS icon_sizes)
  list(APPEND icon_files "${icon_dir}/${size}x${size}.png")
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${icon_dir}"
  COMMAND desktop_art icons "${icon_dir}"
  DEPENDS desktop_art COMMENT "Painting the desktop icons" VERBATIM)

# The manual page, written from the program's --help.
set(man_page "${CMAKE_CURRENT_BINARY_DIR}/astrowing.6")
add_custom_command(OUTPUT "${man_page}"
  COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:astrowing>" "-DOUTPUT=${man_page}"
          "-DVERSION=${PROJECT_VERSION}" "-DDATE=${ASTROWING_RELEASE_DATE}"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManPage.cmake"
  DEPENDS astrowing "${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManPage.cmake"
  COMMENT "Writing the manual page from astrowing --help" VERBATIM)
add_custom_target(desktop_files ALL DEPENDS ${icon_files} "${man_page}")

set(metainfo "${CMAKE_CURRENT_BINARY_DIR}/${ASTROWING_APP_ID}.metainfo.xml")
configure_file("${desktop_dir}/${ASTROWING_APP_ID}.metainfo.xml.in" "${metainfo}" @ONLY)

install(TARGETS astrowing RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${desktop_dir}/${ASTROWING_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size IN LISTS icon_sizes)
  install(FILES "${icon_dir}/${size}x${size}.png" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${ASTROWING_APP_ID}.png")
endforeach()
install(FILES "${metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# The package: a Debian package where dpkg's tools are (its library dependencies worked out by
# dpkg-shlibdeps), else a tarball of the same tree.
set(CPACK_PACKAGE_NAME astrowing)
set(CPACK_PACKAGE_VENDOR "The Astrowing developers")
set(CPACK_PACKAGE_CONTACT "The Astrowing developers <astrowing@astrowing.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-finger vertical space shooter")
set(CPACK_PACKAGE_DESCRIPTION "A single-player vertical space shooter made for phones and played with one finger:\
 a floating joystick steers the ship, its guns and drones fire on their own, kills charge a laser\
 special and banked points buy upgrades in the shop. On a desktop the mouse is the finger.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ASTROWING_HOMEPAGE}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY astrowing)
set(CPACK_STRIP_FILES ON)
find_program(ASTROWING_DPKG_DEB dpkg-deb)
find_program(ASTROWING_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ASTROWING_DPKG_DEB)
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# SDL2_mixer is loaded when the sound starts, SDL2_ttf when the fonts open and libpng at the first
# screenshot, not linked, so dpkg-shlibdeps does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libsdl2-mixer-2.0-0, libsdl2-ttf-2.0-0, libpng16-16")
if(ASTROWING_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Without dpkg-shlibdeps, the libraries the program links, as Debian 12 names them.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libsdl2-2.0-0,\
 libbox2d2, libstdc++6, libc6")
endif()
include(CPack)

# Installs into a scratch prefix and runs the installed game from another folder, validates the
# menu entry and the listing, then builds the package, installs it into a scratch root, runs the
# game from there and removes it (tools/install-test).
if(ASTROWING_TESTS)
  add_test(NAME Install.PackageInstallsRunsAndUninstalls
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tools/install-test" "${CMAKE_BINARY_DIR}")
  # Skipped (77) where desktop-file-validate or appstreamcli is missing; tools/setup.sh installs them.
  set_tests_properties(Install.PackageInstallsRunsAndUninstalls PROPERTIES SKIP_RETURN_CODE 77)
endif()
