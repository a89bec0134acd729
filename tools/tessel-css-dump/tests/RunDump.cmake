# Runs tessel-css-dump on SHEET and compares what it prints (standard output, then standard error) and
# its exit code with EXPECTED, whose first line is the exit code.
execute_process(COMMAND ${DUMP} ${SHEET}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE code)
file(READ ${EXPECTED} expected)
string(FIND "${expected}" "\n" firstLineEnd)
string(SUBSTRING "${expected}" 0 ${firstLineEnd} expectedCode)
math(EXPR textStart "${firstLineEnd} + 1")
string(SUBSTRING "${expected}" ${textStart} -1 expectedText)
if(NOT "${code}" STREQUAL "${expectedCode}")
  message(FATAL_ERROR "exit code ${code}, expected ${expectedCode}\n${output}${errors}")
endif()
if(NOT "${output}${errors}" STREQUAL "${expectedText}")
  message(FATAL_ERROR "printed:\n${output}${errors}\nexpected:\n${expectedText}")
endif()
