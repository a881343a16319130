# SPDX-License-Identifier: MIT
# A manual page as HTML, for the Windows zip, by groff's html device; its
# creation date is SOURCE_DATE_EPOCH's, in UTC, the last commit's unless
# set. Made at every build and written only when its bytes change, so that
# an older build at a newer commit gives the page that a fresh one gives.
# Usage:
#   cmake -DGROFF=TOOL -DPAGE=FILE.1 -DOUT=FILE.html -DSOURCE_DIR=DIR -P this
include("${CMAKE_CURRENT_LIST_DIR}/league_source_date.cmake")
league_source_date("${SOURCE_DIR}")
set(ENV{TZ} UTC)
execute_process(COMMAND ${GROFF} -man -Thtml "${PAGE}" OUTPUT_FILE "${OUT}.new"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}.new")
  message(FATAL_ERROR "groff could not make ${OUT} from ${PAGE}")
endif()
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
