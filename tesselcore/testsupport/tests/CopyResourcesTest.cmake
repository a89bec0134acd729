# cmake -DSCRIPT=CopyResources.cmake -DWORK=folder -P CopyResourcesTest.cmake
# Runs the copy step on a folder of its own: with nothing to copy it still makes the copy's folder; a
# changed and an added file are copied the next time, a removed file stays in the copy, README.md and
# CMakeLists.txt never reach it.
file(REMOVE_RECURSE ${WORK})
set(source ${WORK}/resources)
set(copy ${WORK}/Resources)

function(copy_step)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DDESTINATION=${copy} -P ${SCRIPT}
                  RESULT_VARIABLE code ERROR_VARIABLE errors)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the copy step failed: ${errors}")
  endif()
endfunction()

function(expect_file path text)
  if(NOT EXISTS ${copy}/${path})
    message(FATAL_ERROR "${path} was not copied")
  endif()
  file(READ ${copy}/${path} copied)
  if(NOT copied STREQUAL text)
    message(FATAL_ERROR "${path} holds '${copied}', not '${text}'")
  endif()
endfunction()

function(expect_no_file path)
  if(EXISTS ${copy}/${path})
    message(FATAL_ERROR "${path} was copied")
  endif()
endfunction()

file(WRITE ${source}/README.md "what the folder holds")
file(WRITE ${source}/CMakeLists.txt "# the copy step")
copy_step()
if(NOT IS_DIRECTORY ${copy})
  message(FATAL_ERROR "nothing to copy made no folder")
endif()
expect_no_file(README.md)
expect_no_file(CMakeLists.txt)

file(WRITE ${source}/tessel/ui/common.css "body { color: #000000; }")
file(WRITE ${source}/pages/old.html "<html></html>")
copy_step()
expect_file(tessel/ui/common.css "body { color: #000000; }")
expect_file(pages/old.html "<html></html>")

file(WRITE ${source}/tessel/ui/common.css "body { color: #FFFFFF; }")
file(WRITE ${source}/tessel/ui/theme-black.css ".dialog { }")
file(REMOVE ${source}/pages/old.html)
copy_step()
expect_file(tessel/ui/common.css "body { color: #FFFFFF; }")
expect_file(tessel/ui/theme-black.css ".dialog { }")
expect_file(pages/old.html "<html></html>")
expect_no_file(README.md)
expect_no_file(CMakeLists.txt)
file(REMOVE_RECURSE ${WORK})
