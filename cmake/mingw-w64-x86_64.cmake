# SPDX-License-Identifier: MIT
# Cross-building for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64-posix): the -posix compilers, whose C++ runtime has
# std::thread and std::mutex. The tests are built when a cross-built
# GoogleTest is given (-DGTest_DIR=... or CMAKE_PREFIX_PATH) and run through
# wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(league_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${league_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${league_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${league_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${league_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# A cross-built GoogleTest lies outside the root: CMAKE_PREFIX_PATH is
# searched as given.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
find_program(league_wine NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(league_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${league_wine})
endif()
