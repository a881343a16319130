# SPDX-License-Identifier: MIT
# The changelog's latest entry is the release the build makes: its version is
# the one project() gives. Usage: cmake -DCHANGELOG=FILE -DVERSION=V -P this
file(READ "${CHANGELOG}" text)
string(REGEX MATCH "^[^\n]*" top "${text}")
if(NOT top MATCHES "^league-tools \\(([^) ]+)\\) [a-z-]+; urgency=[a-z]+$")
  message(FATAL_ERROR "${CHANGELOG} does not start with an entry of league-tools: '${top}'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}'s latest entry is ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
