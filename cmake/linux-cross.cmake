# SPDX-License-Identifier: MIT
# Cross-building for another Debian architecture with Debian's cross
# compilers (g++-TRIPLET), whose libraries lie in /usr/TRIPLET. Included by
# cmake/cross-ARCH.cmake, which sets league_triplet, league_processor and
# league_qemu. The tests are built when a GoogleTest built with the same
# toolchain is given (-DGTest_DIR=... or CMAKE_PREFIX_PATH); ctest runs them
# under qemu-user, and the end-to-end tests start the programs through the
# same emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${league_processor})
set(CMAKE_C_COMPILER ${league_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${league_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${league_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# A cross-built GoogleTest lies outside the root: CMAKE_PREFIX_PATH is
# searched as given.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# qemu's -L: where the target's dynamic linker, libraries and locales are
# looked for first. tests/cross/run gives one with locales in the target's
# byte order.
set(LEAGUE_QEMU_ROOT /usr/${league_triplet} CACHE PATH "The root of the target's files for qemu")
find_program(league_qemu_path NAMES ${league_qemu} NO_CMAKE_FIND_ROOT_PATH)
if(league_qemu_path)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${league_qemu_path} -L ${LEAGUE_QEMU_ROOT})
endif()
