# SPDX-License-Identifier: MIT
# What Windows reads from a built .exe, read back as the linker left it: a
# resource section, the manifest with long paths and the one supportedOS of
# Windows 10 and 11 and no active code page, and the version resource with
# the project's version, the program's names and the copyright. Usage:
#   cmake -DEXE=FILE -DPROGRAM=NAME -DVERSION=V -DOBJDUMP=TOOL -DWINDRES=TOOL -P this
execute_process(COMMAND ${OBJDUMP} -h ${EXE} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT sections MATCHES "\\.rsrc")
  message(FATAL_ERROR "${EXE} has no resource section:\n${sections}")
endif()
execute_process(COMMAND ${WINDRES} -i ${EXE} -O rc OUTPUT_VARIABLE rc RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres cannot read the resources of ${EXE}")
endif()
string(REGEX REPLACE "\"\"" "\"" rc "${rc}")
string(REPLACE "." "\\." version "${VERSION}")
string(REGEX MATCHALL "supportedOS Id=\"[^\"]*\"" systems "${rc}")
set(wanted
  "1 24 /\\* RT_MANIFEST \\*/"
  "<longPathAware xmlns=\"http://schemas\\.microsoft\\.com/SMI/2016/WindowsSettings\">true</longPathAware>"
  "FILEVERSION [0-9]+, [0-9]+, [0-9]+, 0"
  "VALUE \"FileVersion\", \"${version}\""
  "VALUE \"ProductVersion\", \"${version}\""
  "VALUE \"ProductName\", \"League tools\""
  "VALUE \"FileDescription\", \"[^\"]+\""
  "VALUE \"InternalName\", \"${PROGRAM}\""
  "VALUE \"OriginalFilename\", \"${PROGRAM}\\.exe\""
  "VALUE \"LegalCopyright\", \"Copyright \\(c\\) [0-9]+ League tools maintainers\"")
foreach(pattern IN LISTS wanted)
  if(NOT rc MATCHES "${pattern}")
    message(FATAL_ERROR "${EXE}'s resources lack /${pattern}/:\n${rc}")
  endif()
endforeach()
if(NOT systems STREQUAL "supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"")
  message(FATAL_ERROR "${EXE} names the systems ${systems}, not Windows 10 and 11 alone")
endif()
if(rc MATCHES "activeCodePage")
  message(FATAL_ERROR "${EXE}'s manifest sets an active code page")
endif()
