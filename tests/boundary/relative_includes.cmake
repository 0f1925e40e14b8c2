# Fails when a source under src/ includes a file by a relative path that climbs out of its
# folder ("../"): that would reach past the include roots, and past the rule of the rooms.
file(GLOB_RECURSE sources ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  foreach(line IN LISTS lines)
    string(APPEND found "${source}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes that climb out of their folder:\n${found}")
endif()
