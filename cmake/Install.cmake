# Installation as a desktop game, and the Debian package built from it by CPack.
#
#   cmake --install build/release --prefix ~/.local       # or DESTDIR=... cmake --install
#   cmake --build build/release --target package           # build/release/voltrane_<ver>_<arch>.deb
#
# The game and its launcher go to games/ (/usr/games in the package), where
# Debian keeps games. games/ is on the PATH of Debian's users but not of
# every prefix (~/.local/games is on nobody's), so the desktop entry names
# the launcher by its full installed path, written when the files are
# installed, when the prefix is known.
include(GNUInstallDirs)

set(VOLTRANE_APP_ID io.github.voltrane.Voltrane)
set(VOLTRANE_INSTALL_GAMESDIR games CACHE STRING
    "Where the game and its launcher are installed, relative to the prefix")
set(_voltrane_pkg "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
set(_voltrane_gen "${CMAKE_CURRENT_BINARY_DIR}/packaging")

install(TARGETS voltrane RUNTIME DESTINATION "${VOLTRANE_INSTALL_GAMESDIR}")
# The launcher finds the game beside itself, so both share one directory.
install(PROGRAMS "${_voltrane_pkg}/voltrane-launcher" DESTINATION "${VOLTRANE_INSTALL_GAMESDIR}")

# The desktop entry, its Exec and TryExec the launcher's installed path. The
# install script sees the prefix the files go to (cmake --install --prefix,
# the package's /usr), without DESTDIR.
install(CODE "
    set(VOLTRANE_LAUNCHER \"${VOLTRANE_INSTALL_GAMESDIR}/voltrane-launcher\")
    if(NOT IS_ABSOLUTE \"\${VOLTRANE_LAUNCHER}\")
        set(VOLTRANE_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/\${VOLTRANE_LAUNCHER}\")
    endif()
    configure_file(\"${_voltrane_pkg}/${VOLTRANE_APP_ID}.desktop.in\"
                   \"${_voltrane_gen}/${VOLTRANE_APP_ID}.desktop\" @ONLY)
")
install(FILES "${_voltrane_gen}/${VOLTRANE_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_voltrane_pkg}/${VOLTRANE_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# packaging/icons already has the hicolor layout (<N>x<N>/apps/<id>.png);
# packaging/make_icon.py draws it.
install(DIRECTORY "${_voltrane_pkg}/icons/"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor"
        FILES_MATCHING PATTERN "${VOLTRANE_APP_ID}.png")

# Manual pages and the change log go out compressed, as Debian expects; -n
# keeps the name and time stamp out of the archive so that rebuilds give the
# same bytes.
find_program(VOLTRANE_GZIP gzip REQUIRED)
# The change log's entries are signed by the placeholder maintainer; a package
# built to hand out carries the maintainer it was configured with, in the
# change log's trailer as in its control data (VOLTRANE_MAINTAINER, below).
set(VOLTRANE_MAINTAINER "VOLTRANE developers <voltrane@example.org>" CACHE STRING
    "Maintainer field of the Debian package (name <address>)")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_voltrane_pkg}/changelog")
file(READ "${_voltrane_pkg}/changelog" _voltrane_changelog)
if(NOT VOLTRANE_MAINTAINER STREQUAL "VOLTRANE developers <voltrane@example.org>")
    string(REPLACE "\n -- The VOLTRANE developers <voltrane@example.org>  "
                   "\n -- ${VOLTRANE_MAINTAINER}  " _voltrane_changelog "${_voltrane_changelog}")
endif()
# Rewritten only when it changes, so that a configure alone compresses nothing.
set(_voltrane_old_changelog "")
if(EXISTS "${_voltrane_gen}/changelog.in")
    file(READ "${_voltrane_gen}/changelog.in" _voltrane_old_changelog)
endif()
if(NOT _voltrane_old_changelog STREQUAL _voltrane_changelog)
    file(WRITE "${_voltrane_gen}/changelog.in" "${_voltrane_changelog}")
endif()
set(_voltrane_gz "")
foreach(doc voltrane.6 changelog)
    set(_voltrane_doc_src "${_voltrane_pkg}/${doc}")
    if(doc STREQUAL "changelog")
        set(_voltrane_doc_src "${_voltrane_gen}/changelog.in")
    endif()
    add_custom_command(
        OUTPUT "${_voltrane_gen}/${doc}.gz"
        COMMAND "${CMAKE_COMMAND}" -E copy "${_voltrane_doc_src}" "${_voltrane_gen}/${doc}"
        COMMAND "${VOLTRANE_GZIP}" -9nf "${_voltrane_gen}/${doc}"
        DEPENDS "${_voltrane_doc_src}"
        COMMENT "Compressing ${doc}"
        VERBATIM)
    list(APPEND _voltrane_gz "${_voltrane_gen}/${doc}.gz")
endforeach()
add_custom_target(voltrane_compressed_docs ALL DEPENDS ${_voltrane_gz})
# One page describes both programs; the launcher's name is a link to it.
file(MAKE_DIRECTORY "${_voltrane_gen}")
file(CREATE_LINK voltrane.6.gz "${_voltrane_gen}/voltrane-launcher.6.gz" SYMBOLIC)
install(FILES "${_voltrane_gen}/voltrane.6.gz" "${_voltrane_gen}/voltrane-launcher.6.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# The Debian copyright file: the template names who holds which file, and the
# licence texts come from the files the sources already carry, so there is one
# copy of each to keep up to date.
function(voltrane_debian_text out text)
    # Continuation lines of a field start with a space; an empty line is " .".
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    string(REGEX REPLACE " +\n" "\n" text "${text}")
    set(previous "")
    while(NOT previous STREQUAL text)
        set(previous "${text}")
        string(REPLACE "\n\n" "\n .\n" text "${text}")
    endwhile()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(_voltrane_mit_file "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
set(_voltrane_ofl_file "${CMAKE_CURRENT_SOURCE_DIR}/assets/LICENSE-1900805.ttf.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${_voltrane_mit_file}" "${_voltrane_ofl_file}" "${_voltrane_pkg}/copyright.in")
file(READ "${_voltrane_mit_file}" _voltrane_text)
string(REGEX MATCH "Permission is hereby granted.*OTHER DEALINGS IN THE[ \n]+SOFTWARE\\."
       _voltrane_text "${_voltrane_text}")
file(READ "${_voltrane_ofl_file}" _voltrane_ofl)
string(REGEX MATCH "SIL OPEN FONT LICENSE Version 1\\.1.*" _voltrane_ofl "${_voltrane_ofl}")
if(NOT _voltrane_text OR NOT _voltrane_ofl)
    message(FATAL_ERROR "cannot find the MIT text in LICENSE or the OFL text in ${_voltrane_ofl_file}")
endif()
voltrane_debian_text(VOLTRANE_MIT_TEXT "${_voltrane_text}")
voltrane_debian_text(VOLTRANE_OFL_TEXT "${_voltrane_ofl}")
configure_file("${_voltrane_pkg}/copyright.in" "${_voltrane_gen}/copyright" @ONLY)

# The fonts are inside the executable, so their licences travel with it.
install(FILES
    "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE"
    "${CMAKE_CURRENT_SOURCE_DIR}/assets/LICENSE-1900805.ttf.txt"
    "${CMAKE_CURRENT_SOURCE_DIR}/assets/LICENSE-arial.ttf.txt"
    "${_voltrane_gen}/copyright"
    "${_voltrane_gen}/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# Debian package. Its dependencies come from dpkg-shlibdeps (package dpkg-dev)
# reading the libraries the executable links, never from a list kept here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voltrane)
set(CPACK_PACKAGE_VENDOR "The VOLTRANE developers")
# The package's Maintainer field. The default is a placeholder: whoever builds
# a package to hand out puts their own name and address here, e.g.
#   cmake --preset play -DVOLTRANE_MAINTAINER="Jane Doe <jane@example.net>"
set(CPACK_PACKAGE_CONTACT "${VOLTRANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOLTRANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 2D arena shooter")
# Debian shows the long description as written, so it is wrapped here.
set(CPACK_PACKAGE_DESCRIPTION [=[
Fly one ship, seen from above, in a large scrolling arena against nineteen
ships flown by the computer that fight you and one another. Collect spinning
glyphs for points, shoot ships down for more, and survive the waves.
Full-screen at 60 frames per second, with its own music; played with the
keyboard or a gamepad (d-pad or left stick to steer, A or the right trigger
to fire, Start to pause, Back to leave a game).]=])
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

if(BUILD_TESTING)
    # Shell tests of what gets installed; the .deb itself is checked by
    # scripts/check-package, since installing a package changes the machine.
    set(_voltrane_tests "${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging")
    add_test(NAME packaging.launcher
             COMMAND sh "${_voltrane_tests}/launcher.sh" "${_voltrane_pkg}/voltrane-launcher")
    add_test(NAME packaging.validate
             COMMAND sh "${_voltrane_tests}/validate.sh" "${_voltrane_pkg}" "${PROJECT_VERSION}")
    add_test(NAME packaging.install_tree
             COMMAND sh "${_voltrane_tests}/install_tree.sh"
                     "${CMAKE_COMMAND}" "${CMAKE_BINARY_DIR}" "${_voltrane_pkg}")
    # The set-up script's view of what is missing; it never installs here.
    add_test(NAME packaging.install_deps
             COMMAND sh "${_voltrane_tests}/install_deps.sh"
                     "${CMAKE_CURRENT_SOURCE_DIR}/scripts/install-deps")
    # Waiting for another apt's lock on the package lists, in a sandbox.
    add_test(NAME packaging.apt_lists_lock
             COMMAND sh "${_voltrane_tests}/apt_lists_lock.sh"
                     "${CMAKE_CURRENT_SOURCE_DIR}/scripts/install-deps")
    # The README's package command configures without GoogleTest.
    add_test(NAME packaging.package_preset
             COMMAND sh "${_voltrane_tests}/package_preset.sh"
                     "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_COMMAND}")
    set_tests_properties(packaging.launcher packaging.validate packaging.install_tree
                         packaging.install_deps packaging.apt_lists_lock packaging.package_preset
                         PROPERTIES TIMEOUT 120)
    # scripts/web fetching Debian's sources through an apt with only `deb` lines,
    # in a sandbox. It downloads from Debian's archive: skipped when offline.
    add_test(NAME packaging.web_sources
             COMMAND sh "${_voltrane_tests}/web_sources.sh" "${CMAKE_CURRENT_SOURCE_DIR}/scripts/web")
    set_tests_properties(packaging.web_sources PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
