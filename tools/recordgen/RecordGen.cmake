# recordgen_catalogue(SET set TABLES folder OUTPUT folder TARGET name OUTPUTS_VAR var [DEPENDS file...])
# Generates the record catalogue of a table set of tools/recordgen/recordgen.py. The generator checks
# the tables when the build is configured, so a bad table stops there; at build time the custom
# target TARGET writes into OUTPUT only the files whose text changes, so a table edit rebuilds what
# it touches. var receives the generated files; DEPENDS are what the set reads besides its own tables.
function(recordgen_catalogue)
  cmake_parse_arguments(GEN "" "SET;TABLES;OUTPUT;TARGET;OUTPUTS_VAR" "DEPENDS" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(recordgen ${PROJECT_SOURCE_DIR}/tools/recordgen/recordgen.py)
  file(GLOB tables ${GEN_TABLES}/*.tsv)
  list(APPEND GEN_DEPENDS ${tables})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${recordgen} ${GEN_DEPENDS})
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${recordgen} --set ${GEN_SET} --tables ${GEN_TABLES} --list-outputs
    OUTPUT_VARIABLE outputs
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The ${GEN_SET} record tables are refused:\n${errors}")
  endif()
  list(TRANSFORM outputs PREPEND ${GEN_OUTPUT}/)
  add_custom_command(
    OUTPUT ${GEN_OUTPUT}/recordgen.stamp
    BYPRODUCTS ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${recordgen} --set ${GEN_SET} --tables ${GEN_TABLES}
            --out ${GEN_OUTPUT} --stamp ${GEN_OUTPUT}/recordgen.stamp
    DEPENDS ${recordgen} ${GEN_DEPENDS}
    COMMENT "Generating the ${GEN_SET} record catalogue"
    VERBATIM)
  add_custom_target(${GEN_TARGET} DEPENDS ${GEN_OUTPUT}/recordgen.stamp)
  set(${GEN_OUTPUTS_VAR} ${outputs} PARENT_SCOPE)
endfunction()
