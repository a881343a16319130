# SPDX-License-Identifier: MIT
# league_layer(TARGET FOLDER SOURCES ... USES ...): the static library of one
# layer. Its include directory holds that one folder and nothing else, so a
# file can include only its own layer and the layers it USES: an upward
# include does not compile. Each of the folder's headers is also compiled on
# its own, as its layer sees it: a header that only layers above include
# would otherwise be held to their include directories, not its own.
function(league_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "SOURCES;USES")
  add_library(${target} STATIC ${layer_SOURCES})
  league_include_root(${target} ${folder})
  target_link_libraries(${target} PUBLIC ${layer_USES} league_options)

  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  # The other platform's headers do not compile here.
  list(FILTER headers EXCLUDE REGEX "${league_other_platform}")
  set(alone)
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${PROJECT_BINARY_DIR}/headers_alone/${name}.cpp)
    set(text "#include \"${header}\"\n")
    unset(old)
    if(EXISTS ${source})
      file(READ ${source} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${source} ${text})
    endif()
    list(APPEND alone ${source})
  endforeach()
  if(alone)
    add_library(${target}_headers OBJECT ${alone})
    target_link_libraries(${target}_headers PRIVATE ${target})
  endif()
endfunction()

# The include directory of target: a link named folder to the source folder.
function(league_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
