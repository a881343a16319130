# SPDX-License-Identifier: MIT
# league_layer(TARGET FOLDER SOURCES ... USES ...): the static library of one
# layer. Its include directory holds that one folder and nothing else, so a
# file can include only its own layer and the layers it USES: an upward
# include does not compile.
function(league_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "SOURCES;USES")
  add_library(${target} STATIC ${layer_SOURCES})
  league_include_root(${target} ${folder})
  target_link_libraries(${target} PUBLIC ${layer_USES} league_options)
endfunction()

# The include directory of target: a link named folder to the source folder.
function(league_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
