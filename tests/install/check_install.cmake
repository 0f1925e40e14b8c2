# cmake -P: installs a build tree into a staging folder (DESTDIR), checks that XScreenSaver's
# module link leads to the installed program, then removes every file that the install
# manifest lists and checks that nothing is left: no file and no link.
#   -DBUILD=<build tree> -DSTAGE=<empty folder to use> -DPREFIX=<install prefix>
#   -DHACK_DIR=<the module folder the link must be in, absolute>
#   [-DPROGRAM=<the program's path under the prefix, for the link to lead to>]
foreach(var BUILD STAGE PREFIX HACK_DIR PROGRAM)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
set(ENV{DESTDIR} "${STAGE}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(link "${STAGE}${HACK_DIR}/halvick-maze")
if(NOT IS_SYMLINK "${link}")
  message(FATAL_ERROR "no module link at ${link}")
endif()
file(READ_SYMLINK "${link}" target)
if(IS_ABSOLUTE "${target}")
  message(FATAL_ERROR "the module link is absolute: ${target}")
endif()
file(REAL_PATH "${link}" reached)
file(REAL_PATH "${STAGE}${PROGRAM}" program)
if(NOT reached STREQUAL program OR NOT EXISTS "${program}")
  message(FATAL_ERROR "the module link ${target} leads to ${reached}, not to ${program}")
endif()

# The manifest names the files as they are under the prefix; they lie in the staging folder.
file(STRINGS "${BUILD}/install_manifest.txt" listed)
list(FIND listed "${HACK_DIR}/halvick-maze" found)
if(found LESS 0)
  message(FATAL_ERROR "the module link is not in the install manifest")
endif()
foreach(file IN LISTS listed)
  set(file "${STAGE}${file}")
  if(NOT EXISTS "${file}" AND NOT IS_SYMLINK "${file}")
    message(FATAL_ERROR "listed but not installed: ${file}")
  endif()
  file(REMOVE "${file}")
endforeach()

# What is left may only be folders.
file(GLOB_RECURSE left LIST_DIRECTORIES false "${STAGE}/*")
if(left)
  string(REPLACE ";" "\n  " left "${left}")
  message(FATAL_ERROR "left behind after removing the manifest's files:\n  ${left}")
endif()
list(LENGTH listed count)
message(STATUS "${count} files installed and removed; the module link ${target}")
