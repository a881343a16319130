# SPDX-License-Identifier: MIT
# Debian's armhf: arm-linux-gnueabihf, run by qemu-arm.
set(league_triplet arm-linux-gnueabihf)
set(league_processor arm)
set(league_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
