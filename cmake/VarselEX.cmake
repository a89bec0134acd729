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
