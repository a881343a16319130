# SPDX-License-Identifier: MIT
# The Windows package: league-tools-VERSION-win64.zip, made by
# `cmake --build DIR --target package`, holding both programs, a README for
# Windows users, the manuals as HTML and the license in one folder, to be
# unpacked and run from a console window. The texts have CRLF line ends, for
# Notepad's sake; two zips of one commit are byte for byte the same.
include(cmake/league_docs.cmake)
install(TARGETS abbrtool nametool RUNTIME DESTINATION .)

# .txt and .html: a double click opens them.
set(league_zip_texts ${PROJECT_BINARY_DIR}/zip)
set(VERSION ${PROJECT_VERSION})
configure_file(doc/README-windows.txt ${league_zip_texts}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${league_zip_texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

# The manual pages as HTML, from the pages league_docs makes, by Debian's
# groff (its html device is not in groff-base); at every build, since their
# date is the last commit's.
find_program(LEAGUE_GROFF groff REQUIRED)
set(league_html)
set(league_html_commands)
foreach(program abbrtool nametool)
  list(APPEND league_html_commands
       COMMAND ${CMAKE_COMMAND} -DGROFF=${LEAGUE_GROFF} -DPAGE=${league_doc}/${program}.1
               -DOUT=${league_zip_texts}/${program}.html -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
               -P ${PROJECT_SOURCE_DIR}/cmake/league_html.cmake)
  list(APPEND league_html ${league_zip_texts}/${program}.html)
endforeach()
add_custom_target(league_html ALL ${league_html_commands} BYPRODUCTS ${league_html} VERBATIM)
install(FILES ${league_zip_texts}/README.txt ${league_zip_texts}/LICENSE.txt ${league_html}
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME league-tools)
set(CPACK_PACKAGE_VENDOR "League tools maintainers")
set(CPACK_PACKAGE_FILE_NAME league-tools-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
# Every file dated by SOURCE_DATE_EPOCH, the last commit's date unless the
# caller sets one, as in the Debian package.
configure_file(cmake/cpack_project_config.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)
include(CPack)
