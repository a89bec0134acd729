# cmake -DSOURCE=folder -DDESTINATION=folder [-DFOLDERS=a,b] -P CopyResources.cmake
# Copies every file of SOURCE to the same place under DESTINATION when the copy is missing or differs,
# but its README.md and CMakeLists.txt, the templates the build fills in (*.in) and its tests/ folder.
# Files that left SOURCE stay in DESTINATION, which is made even when there is nothing to copy, with
# the empty FOLDERS (comma-separated) the program writes into.
file(MAKE_DIRECTORY ${DESTINATION})
if(DEFINED FOLDERS)
  string(REPLACE "," ";" folders "${FOLDERS}")
  foreach(folder IN LISTS folders)
    file(MAKE_DIRECTORY ${DESTINATION}/${folder})
  endforeach()
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(file IN LISTS files)
  if(file STREQUAL "README.md" OR file STREQUAL "CMakeLists.txt" OR file MATCHES "\\.in$" OR file MATCHES "^tests/")
    continue()
  endif()
  get_filename_component(folder ${DESTINATION}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${SOURCE}/${file} ${DESTINATION}/${file} ONLY_IF_DIFFERENT)
endforeach()
