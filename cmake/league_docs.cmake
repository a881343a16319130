# SPDX-License-Identifier: MIT
# The documents installed beside the programs: manual pages and changelog.

# Manual pages with the version filled in, and the changelog (Debian's),
# gzipped without name or time so that two builds give the same bytes.
find_program(LEAGUE_GZIP gzip REQUIRED)
set(league_doc ${PROJECT_BINARY_DIR}/doc)
set(league_gzipped)
foreach(page abbrtool.1 nametool.1 changelog)
  if(page STREQUAL changelog)
    configure_file(debian/changelog ${league_doc}/changelog COPYONLY)
  else()
    configure_file(doc/${page} ${league_doc}/${page} @ONLY)
  endif()
  add_custom_command(OUTPUT ${league_doc}/${page}.gz
                     COMMAND ${LEAGUE_GZIP} -9nkf ${league_doc}/${page}
                     DEPENDS ${league_doc}/${page})
  list(APPEND league_gzipped ${league_doc}/${page}.gz)
endforeach()
add_custom_target(league_doc ALL DEPENDS ${league_gzipped})
