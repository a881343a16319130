# SPDX-License-Identifier: MIT
# CPack's settings for archives of an install (cmake --build DIR --target
# package). The Debian package is made by dpkg-buildpackage from debian/.
set(CPACK_PACKAGE_NAME league-tools)
set(CPACK_PACKAGE_VENDOR "League tools maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console editors for a sports league's data files")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${league_dir_permissions})
# Two packages of one commit are byte for byte the same: CPack dates every
# file by SOURCE_DATE_EPOCH, which, when the caller sets none, is the last
# commit's date.
configure_file(cmake/cpack_project_config.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)
include(CPack)
