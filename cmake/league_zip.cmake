# SPDX-License-Identifier: MIT
# The Windows package: league-tools-VERSION-win64.zip, made by
# `cmake --build DIR --target package`, holding both programs, README and
# LICENSE in one folder, to be unpacked and run from a console window.
install(TARGETS abbrtool nametool RUNTIME DESTINATION .)
# .txt: a double click opens them.
install(FILES README.md DESTINATION . RENAME README.txt)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME league-tools)
set(CPACK_PACKAGE_VENDOR "League tools maintainers")
set(CPACK_PACKAGE_FILE_NAME league-tools-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
# Two zips of one commit are byte for byte the same, as the Debian package.
configure_file(cmake/cpack_project_config.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)
include(CPack)
