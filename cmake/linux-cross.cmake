# SPDX-License-Identifier: MIT
# Cross-building for another Debian architecture with Debian's cross
# compilers (g++-TRIPLET), whose libraries lie in /usr/TRIPLET. Included by
# cmake/cross-ARCH.cmake, which sets league_triplet, league_processor and
# league_qemu, or league_loader where the kernel runs the target's code
# itself. The tests are built when a GoogleTest built with the same
# toolchain is given (-DGTest_DIR=... or CMAKE_PREFIX_PATH); ctest runs them
# under qemu-user (CMAKE_CROSSCOMPILING_EMULATOR), and the end-to-end tests
# start the programs through the same emulator.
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
# The root of the target's files, where its dynamic linker, libraries and
# locales are looked for first: qemu's -L. tests/cross/run gives one with
# locales in the target's byte order.
set(LEAGUE_TARGET_ROOT /usr/${league_triplet} CACHE PATH "The root of the target's files")
if(league_loader)
  # A kernel that runs the target's code itself: the programs start through
  # the root's dynamic linker.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LEAGUE_TARGET_ROOT}/lib/${league_loader} --library-path
      ${LEAGUE_TARGET_ROOT}/lib)
else()
  find_program(league_qemu_path NAMES ${league_qemu} NO_CMAKE_FIND_ROOT_PATH)
  if(league_qemu_path)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${league_qemu_path} -L ${LEAGUE_TARGET_ROOT})
  endif()
endif()
