# SPDX-License-Identifier: MIT
# Debian's s390x: s390x-linux-gnu, run by qemu-s390x.
set(league_triplet s390x-linux-gnu)
set(league_processor s390x)
set(league_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
