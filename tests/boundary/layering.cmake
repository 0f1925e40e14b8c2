# Fails when a source under src/ includes a header of a room that does not lie below its own:
# includes point one way, down. The rooms from the ground up: the core's, one level each
# (CORE, in order); then the services, one level (SERVICES); then the bindings, one level
# (BINDINGS). Rooms of one level never include each other: the Qt binding does not reach the
# Win32 one, nor the registry file the POSIX services. The lists are separated by commas.
#
# An include names its room by its first folders: "maze/maze_grid.h" is the core's maze,
# "services/regfile/hive.h" the registry file, "bindings/qt/x11.h" the Qt binding.
cmake_minimum_required(VERSION 3.25)

set(rank 0)
string(REPLACE "," ";" core "${CORE}")
string(REPLACE "," ";" services "${SERVICES}")
string(REPLACE "," ";" bindings "${BINDINGS}")

# Each room's path under src/ and its level.
set(rooms "")
foreach(dir IN LISTS core)
  list(APPEND rooms core/${dir})
  set(level_core/${dir} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()
foreach(dir IN LISTS services)
  list(APPEND rooms services/${dir})
  set(level_services/${dir} ${rank})
endforeach()
math(EXPR rank "${rank} + 1")
foreach(dir IN LISTS bindings)
  list(APPEND rooms bindings/${dir})
  set(level_bindings/${dir} ${rank})
endforeach()

# The room an include line names ("core/maze" for "maze/maze_grid.h"); empty for none.
function(included_room line out)
  set(room "")
  if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(services|bindings)/([^/\"]+)/")
    set(room "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
  elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/")
    set(room "core/${CMAKE_MATCH_1}")
  endif()
  set(${out} "${room}" PARENT_SCOPE)
endfunction()

set(found "")
foreach(room IN LISTS rooms)
  file(GLOB_RECURSE sources ${ROOT}/src/${room}/*.h ${ROOT}/src/${room}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      included_room("${line}" target)
      if(target STREQUAL "" OR target STREQUAL room OR NOT target IN_LIST rooms)
        continue()
      endif()
      if(NOT level_${target} LESS level_${room})
        string(APPEND found "${source}: ${line} (${room}/ does not lie above ${target}/)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "includes that do not point down the rooms:\n${found}")
endif()
