# Fails when a source of the core includes a file by a relative path that climbs out of its
# folder ("../"), which would reach past the core's include root.
file(GLOB_RECURSE sources
  ${ROOT}/src/maze/* ${ROOT}/src/display/* ${ROOT}/src/settings/* ${ROOT}/src/host/*)
file(GLOB interfaces ${ROOT}/src/platform/*.h)
set(found "")
foreach(source IN LISTS sources interfaces)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  foreach(line IN LISTS lines)
    string(APPEND found "${source}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes that climb out of the core:\n${found}")
endif()
