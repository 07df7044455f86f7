# The layering rule: a folder's code may not include the headers of a layer above it. Linking
# alone cannot catch this (every header is reachable from the source root), so each layer gets a
# check that runs in every build and fails it, naming the file and the line, when a source or
# header of the layer includes a forbidden folder.

# kpl_layer(folder FORBIDS folder...)
function(kpl_layer folder)
  cmake_parse_arguments(ARG "" "" "FORBIDS" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(list_file ${PROJECT_BINARY_DIR}/layers/${id}.files)
  set(stamp ${PROJECT_BINARY_DIR}/layers/${id}.checked)
  string(REPLACE ";" "\n" lines "${files}")
  file(WRITE ${list_file}.new "${lines}\n")
  file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)
  string(REPLACE ";" "," forbidden "${ARG_FORBIDS}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${folder} -DFORBIDS=${forbidden} -DFILES=${list_file} -DSTAMP=${stamp}
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayer.cmake
    DEPENDS ${files} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/CheckLayer.cmake
    COMMENT "Checking that ${folder} includes nothing of ${ARG_FORBIDS}"
    VERBATIM)
  add_custom_target(kpl_layer_${id} ALL DEPENDS ${stamp})
endfunction()
