# SPDX-License-Identifier: MIT
# Debian's i386: i686-linux-gnu, run by qemu-i386.
set(league_triplet i686-linux-gnu)
set(league_processor i686)
set(league_qemu qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
