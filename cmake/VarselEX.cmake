# Build helpers shared by every folder of the project.

# Adds each immediate child folder that has a CMakeLists.txt, in name order.
function(varselex_add_child_directories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# varselex_add_test(NAME name LABELS label... SOURCES file... LIBRARIES target...)
# Builds one GoogleTest executable and registers its tests with CTest under the given labels.
function(varselex_add_test)
  cmake_parse_arguments(TEST "" "NAME" "LABELS;SOURCES;LIBRARIES" ${ARGN})
  add_executable(${TEST_NAME} ${TEST_SOURCES})
  target_link_libraries(${TEST_NAME} PRIVATE ${TEST_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  # Labels are set after discovery: gtest_discover_tests would split a list of them.
  gtest_discover_tests(${TEST_NAME} TEST_LIST ${TEST_NAME}_TESTS DISCOVERY_TIMEOUT 60)
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${TEST_NAME}_labels.cmake)
  file(WRITE ${labels_script} "set_tests_properties(\${${TEST_NAME}_TESTS} PROPERTIES LABELS \"${TEST_LABELS}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()

# varselex_add_window_test(NAME name TARGET program LABELS label... TIMEOUT seconds [SCREEN WxHxD]
#                          [ARGS arg...] [ENVIRONMENT VAR=VALUE...] [PROPERTIES name value...])
# Registers a run of a test program on a virtual X display of its own (run-with-display.sh, SCREEN or
# its default size); a run whose tests all skipped themselves, with no display to be had, is skipped.
function(varselex_add_window_test)
  cmake_parse_arguments(WINDOW "" "NAME;TARGET;SCREEN;TIMEOUT" "LABELS;ARGS;ENVIRONMENT;PROPERTIES" ${ARGN})
  add_test(NAME ${WINDOW_NAME}
    COMMAND ${PROJECT_SOURCE_DIR}/platform/graphics/tests/run-with-display.sh $<TARGET_FILE:${WINDOW_TARGET}>
      ${WINDOW_ARGS})
  set_tests_properties(${WINDOW_NAME} PROPERTIES
    LABELS "${WINDOW_LABELS}"
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    TIMEOUT ${WINDOW_TIMEOUT}
    ${WINDOW_PROPERTIES})
  set(environment ${WINDOW_ENVIRONMENT})
  if(WINDOW_SCREEN)
    list(PREPEND environment XVFB_SCREEN=${WINDOW_SCREEN})
  endif()
  if(environment)
    set_tests_properties(${WINDOW_NAME} PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# varselex_add_benchmark(NAME name SOURCES file... [LIBRARIES target...] [SMOKE_ARGS arg...] [LABELS label...])
# Builds one benchmark program (Google Benchmark or a small main that prints its figures) and
# registers a one-shot smoke run of it in CTest, on the tiny size SMOKE_ARGS asks for, with no
# timing assertion, under the given labels and "bench". scripts/bench runs it at full size.
function(varselex_add_benchmark)
  cmake_parse_arguments(BENCH "" "NAME" "SOURCES;LIBRARIES;SMOKE_ARGS;LABELS" ${ARGN})
  add_executable(${BENCH_NAME} ${BENCH_SOURCES})
  target_link_libraries(${BENCH_NAME} PRIVATE ${BENCH_LIBRARIES})
  add_test(NAME ${BENCH_NAME}.smoke COMMAND ${BENCH_NAME} ${BENCH_SMOKE_ARGS})
  set_tests_properties(${BENCH_NAME}.smoke PROPERTIES LABELS "${BENCH_LABELS};bench")
  set_property(GLOBAL APPEND PROPERTY VARSELEX_BENCHMARKS ${BENCH_NAME})
endfunction()

# varselex_add_fuzz_target(NAME name SOURCES file... SEEDS file... [LIBRARIES target...] [LABEL label])
# Declares a libFuzzer target NAME-fuzz and its seed program NAME-fuzz-seeds, which writes the
# seed corpus into the folder given as its one argument. Built only with VARSELEX_FUZZ (clang,
# scripts/fuzz). The inputs of past findings lie in regressions/NAME/ beside the call: a fuzz build
# adds them to the target's seeds, any other build replays them through the target's entry point in
# the test NAME.regressions under LABEL, with no fuzzing engine.
function(varselex_add_fuzz_target)
  cmake_parse_arguments(FUZZ "" "NAME;LABEL" "SOURCES;SEEDS;LIBRARIES" ${ARGN})
  set(regressions ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${FUZZ_NAME})
  if(NOT VARSELEX_FUZZ)
    if(IS_DIRECTORY ${regressions})
      if(NOT FUZZ_LABEL)
        message(FATAL_ERROR "fuzz target ${FUZZ_NAME} has regression seeds but no LABEL")
      endif()
      add_executable(${FUZZ_NAME}-fuzz-replay ${FUZZ_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/FuzzReplay.cpp)
      target_link_libraries(${FUZZ_NAME}-fuzz-replay PRIVATE ${FUZZ_LIBRARIES})
      add_test(NAME ${FUZZ_NAME}.regressions COMMAND ${FUZZ_NAME}-fuzz-replay ${regressions})
      set_tests_properties(${FUZZ_NAME}.regressions PROPERTIES LABELS "${FUZZ_LABEL}")
    endif()
    return()
  endif()
  add_executable(${FUZZ_NAME}-fuzz ${FUZZ_SOURCES})
  target_link_libraries(${FUZZ_NAME}-fuzz PRIVATE ${FUZZ_LIBRARIES})
  target_link_options(${FUZZ_NAME}-fuzz PRIVATE -fsanitize=fuzzer)
  add_executable(${FUZZ_NAME}-fuzz-seeds ${FUZZ_SEEDS})
  target_link_libraries(${FUZZ_NAME}-fuzz-seeds PRIVATE ${FUZZ_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY VARSELEX_FUZZ_TARGETS ${FUZZ_NAME})
  if(IS_DIRECTORY ${regressions})
    set_property(GLOBAL APPEND PROPERTY VARSELEX_FUZZ_REGRESSIONS "${FUZZ_NAME} ${regressions}")
  endif()
endfunction()

# Writes the names of the declared benchmarks and fuzz targets, and the regression folders of the
# targets, into the build folder, one per
# line, for scripts/bench and scripts/fuzz. Called once, after every folder has been added.
function(varselex_write_program_lists)
  get_property(benchmarks GLOBAL PROPERTY VARSELEX_BENCHMARKS)
  get_property(fuzz_targets GLOBAL PROPERTY VARSELEX_FUZZ_TARGETS)
  list(SORT benchmarks)
  list(SORT fuzz_targets)
  list(JOIN benchmarks "\n" benchmark_lines)
  list(JOIN fuzz_targets "\n" fuzz_lines)
  file(WRITE ${CMAKE_BINARY_DIR}/benchmarks.txt "${benchmark_lines}\n")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${fuzz_lines}\n")
  get_property(fuzz_regressions GLOBAL PROPERTY VARSELEX_FUZZ_REGRESSIONS)
  list(JOIN fuzz_regressions "\n" regression_lines)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-regressions.txt "${regression_lines}\n")
  if(benchmarks)
    add_custom_target(benchmarks DEPENDS ${benchmarks})
  endif()
endfunction()
