# SPDX-License-Identifier: MIT
# Debian's ppc64el: powerpc64le-linux-gnu, run by qemu-ppc64le.
set(league_triplet powerpc64le-linux-gnu)
set(league_processor ppc64le)
set(league_qemu qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
