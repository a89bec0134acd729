# cmake -DSOURCE=folder -DDESTINATION=folder -P CopyResources.cmake
# Copies every file of SOURCE, but its README.md and CMakeLists.txt, to the same place under DESTINATION
# when the copy is missing or differs. Files that left SOURCE stay in DESTINATION, which is made even
# when there is nothing to copy.
file(MAKE_DIRECTORY ${DESTINATION})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(file IN LISTS files)
  if(file STREQUAL "README.md" OR file STREQUAL "CMakeLists.txt")
    continue()
  endif()
  get_filename_component(folder ${DESTINATION}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${SOURCE}/${file} ${DESTINATION}/${file} ONLY_IF_DIFFERENT)
endforeach()
