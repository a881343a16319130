# SPDX-License-Identifier: MIT
# The documents installed beside the programs: manual pages, copyright, changelog.
set(LEAGUE_MAINTAINER "League tools maintainers <league-tools@example.invalid>"
    CACHE STRING "Maintainer of the Debian package, and contact in its copyright file")

# Manual pages with the version filled in, gzipped without name or time so
# that two builds give the same bytes; the copyright file in Debian's
# machine-readable form around LICENSE; the changelog in Debian's form.
find_program(LEAGUE_GZIP gzip REQUIRED)
file(READ LICENSE league_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${league_license}")
set(LEAGUE_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" league_license "${league_license}")
string(REGEX REPLACE "\n\n" "\n.\n" LEAGUE_LICENSE_TEXT "${league_license}")
string(REPLACE "\n" "\n " LEAGUE_LICENSE_TEXT " ${LEAGUE_LICENSE_TEXT}")
set(league_doc ${PROJECT_BINARY_DIR}/doc)
configure_file(doc/copyright.in ${league_doc}/copyright @ONLY)
set(league_gzipped)
foreach(page abbrtool.1 nametool.1 changelog)
  if(page STREQUAL changelog)
    configure_file(doc/changelog.in ${league_doc}/changelog @ONLY)
  else()
    configure_file(doc/${page} ${league_doc}/${page} @ONLY)
  endif()
  add_custom_command(OUTPUT ${league_doc}/${page}.gz
                     COMMAND ${LEAGUE_GZIP} -9nkf ${league_doc}/${page}
                     DEPENDS ${league_doc}/${page})
  list(APPEND league_gzipped ${league_doc}/${page}.gz)
endforeach()
add_custom_target(league_doc ALL DEPENDS ${league_gzipped})
