# SPDX-License-Identifier: MIT
# Debian's arm64: aarch64-linux-gnu, run by qemu-aarch64.
set(league_triplet aarch64-linux-gnu)
set(league_processor aarch64)
set(league_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
