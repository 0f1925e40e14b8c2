# cmake -P: the zip for Windows holds exactly the built saver, the read-me and the licence,
# both texts with Windows' line ends.
#   -DZIP=<the zip> -DSCR=<the built .scr> -DLICENSE=<the repository's LICENSE>
#   -DVERSION=<the version> -DWORK=<a folder of its own>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${ZIP}" OUTPUT_VARIABLE names
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${ZIP} cannot be read")
endif()
string(REGEX REPLACE "\n$" "" names "${names}")
string(REPLACE "\n" ";" names "${names}")
list(SORT names)
if(NOT names STREQUAL "LICENSE.txt;README.txt;halvick-maze.scr")
  message(FATAL_ERROR "the zip holds ${names}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ZIP}" WORKING_DIRECTORY "${WORK}")

file(SHA256 "${WORK}/halvick-maze.scr" packed)
file(SHA256 "${SCR}" built)
if(NOT packed STREQUAL built)
  message(FATAL_ERROR "the zip's halvick-maze.scr is not the one built")
endif()

# The text of a file whose every line ends in CR LF, with plain line ends.
function(read_windows_text file out)
  # Byte by byte: every line feed follows a carriage return.
  file(READ "${WORK}/${file}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1;" bytes "${hex}")
  set(previous "")
  foreach(byte IN LISTS bytes)
    if(byte STREQUAL "0a" AND NOT previous STREQUAL "0d")
      message(FATAL_ERROR "${file} has a line end without a carriage return")
    endif()
    set(previous "${byte}")
  endforeach()
  file(READ "${WORK}/${file}" text)
  string(REPLACE "\r" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

read_windows_text(LICENSE.txt licence)
file(READ "${LICENSE}" expected)
if(NOT licence STREQUAL expected)
  message(FATAL_ERROR "LICENSE.txt is not the repository's LICENSE")
endif()

read_windows_text(README.txt readme)
foreach(needed "Halvick Maze Screen Saver ${VERSION}" "halvick-maze.scr /S" "halvick-maze.scr /C"
               "halvick-maze.scr /P" "halvick-maze.scr /A" "C:\\Windows" "LICENSE.txt")
  string(FIND "${readme}" "${needed}" at)
  if(at LESS 0)
    message(FATAL_ERROR "README.txt does not say \"${needed}\"")
  endif()
endforeach()
message(STATUS "the zip holds ${names}")
