# Runs the replay of tessel-page (REPLAY) on a page of some thousand boxes, written into WORK: with the
# default bound it ends well, with a bound of 1 ms, far below what its frames take, it aborts with the
# bound's message.
string(REPEAT "<div class=\"r\"><div>a b c</div><div style=\"display:flex\"><div>d</div><div>e f</div></div></div>"
       1500 boxes)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/slow-page "<html><body>${boxes}</body></html>")

execute_process(COMMAND ${REPLAY} ${WORK} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the slow page fails under the default bound (${result}):\n${errors}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env TESSEL_PAGE_FRAME_BOUND_MS=1 ${REPLAY} ${WORK}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "tessel-page: the window thread's frames ran over 1 ms\n")
  message(FATAL_ERROR "the replay under a bound of 1 ms ended with '${result}' instead of the bound's abort:\n${errors}")
endif()
