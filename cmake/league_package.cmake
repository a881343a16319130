# SPDX-License-Identifier: MIT
# The Debian package, made by cpack from a release build.
set(CPACK_PACKAGE_NAME league-tools)
set(CPACK_PACKAGE_VENDOR "League tools maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console editors for a sports league's data files")
set(CPACK_PACKAGE_CONTACT "${LEAGUE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LEAGUE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary first and indents the rest as Debian wants it.
set(CPACK_PACKAGE_DESCRIPTION
    "abbrtool keeps team-name abbreviations of up to 5 characters in ZOL.DAT,
nametool keeps league team names of up to 19 characters in LEAGUE.DAT, each
in the current directory. Both are driven by single keys from a menu: add,
edit by number, list, and delete an entry found by a piece of its text.

Both also read their keys from a pipe, so they can be scripted.")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${league_dir_permissions})
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/" "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
# Two packages of one commit are byte for byte the same: CPack dates every
# file by SOURCE_DATE_EPOCH, which, when the caller sets none, is the last
# commit's date.
configure_file(cmake/cpack_project_config.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)
include(CPack)
