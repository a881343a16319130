# SPDX-License-Identifier: MIT
# Debian's i386: i686-linux-gnu. An x86-64 kernel runs its code itself,
# through the cross root's dynamic linker: qemu-i386 7.2 (bookworm's) hangs
# in the child of a dynamically linked program's fork.
set(league_triplet i686-linux-gnu)
set(league_processor i686)
set(league_loader ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
