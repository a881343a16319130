# SPDX-License-Identifier: MIT
# The documents installed beside the programs: manual pages and changelog.

# Both manual pages come from one source, doc/league-tool.1.in: @PROG@ and
# its kin are each program's values, and a line that starts with
# @ONLY_ABBRTOOL@ or @ONLY_NAMETOOL@ goes into that program's page alone.
# Made when CMake configures, so an edit of the source remakes both.
set(league_doc ${PROJECT_BINARY_DIR}/doc)
set(league_manual_source ${PROJECT_SOURCE_DIR}/doc/league-tool.1.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${league_manual_source})

# league_manual(PROG UPPER DATA_FILE WIDTH CAPACITY FULL_SIZE OTHER):
# writes ${league_doc}/PROG.1, touching it only when its bytes change.
function(league_manual PROG PROG_UPPER DATA_FILE WIDTH CAPACITY FULL_SIZE OTHER_PROG)
  math(EXPR SLOT_WIDTH "${WIDTH} + 1")
  string(TOUPPER "ONLY_${OTHER_PROG}" other)
  string(TOUPPER "ONLY_${PROG}" own)
  set(${own} "")
  file(READ ${league_manual_source} page)
  string(REGEX REPLACE "\n@${other}@[^\n]*" "" page "${page}")
  file(CONFIGURE OUTPUT ${league_doc}/${PROG}.1 CONTENT "${page}" @ONLY)
endfunction()

league_manual(abbrtool ABBRTOOL ZOL.DAT 5 10,923 65,540 nametool)
league_manual(nametool NAMETOOL LEAGUE.DAT 19 3,277 65,542 abbrtool)

# Gzipped without name or time so that two builds give the same bytes.
find_program(LEAGUE_GZIP gzip REQUIRED)
configure_file(debian/changelog ${league_doc}/changelog COPYONLY)
set(league_gzipped)
foreach(page abbrtool.1 nametool.1 changelog)
  add_custom_command(OUTPUT ${league_doc}/${page}.gz
                     COMMAND ${LEAGUE_GZIP} -9nkf ${league_doc}/${page}
                     DEPENDS ${league_doc}/${page})
  list(APPEND league_gzipped ${league_doc}/${page}.gz)
endforeach()
add_custom_target(league_doc ALL DEPENDS ${league_gzipped})
