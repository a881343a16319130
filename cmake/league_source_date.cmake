# SPDX-License-Identifier: MIT
# league_source_date(SOURCE_DIR): sets the environment's SOURCE_DATE_EPOCH,
# the date that every made file carries, unless the caller set one: the
# last commit's date; outside a git checkout (a release tarball), the date
# of the changelog's latest entry.
function(league_source_date source_dir)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    return()
  endif()
  execute_process(COMMAND git -C "${source_dir}" log -1 --format=%ct
                  OUTPUT_VARIABLE league_date OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE league_status ERROR_QUIET)
  if(NOT league_status EQUAL 0 OR NOT league_date MATCHES "^[0-9]+$")
    file(STRINGS "${source_dir}/debian/changelog" league_trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*  " "" league_trailer "${league_trailer}")
    execute_process(COMMAND date -d "${league_trailer}" +%s
                    OUTPUT_VARIABLE league_date OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE league_status ERROR_QUIET)
  endif()
  if(league_status EQUAL 0 AND league_date MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${league_date}")
  else()
    message(WARNING "no date for the made files: they will not be reproducible")
  endif()
endfunction()
