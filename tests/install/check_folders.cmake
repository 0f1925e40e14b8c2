# cmake -P: configures the stand-in project of this folder with the given install folders,
# then runs check_install.cmake on it.
#   -DSOURCE=<repository> -DWORK=<folder of its own> -DBINDIR=... -DHACKDIR=...
#   -DPREFIX=... -DHACK_DIR=<absolute module folder expected> -DPROGRAM=<absolute program>
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}/tests/install" -B "${WORK}/build"
          -DHALVICK_SOURCE_DIR=${SOURCE} -DCMAKE_INSTALL_PREFIX=${PREFIX}
          -DCMAKE_INSTALL_BINDIR=${BINDIR} -DHALVICK_HACK_DIR=${HACKDIR}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the stand-in project does not configure: ${result}")
endif()
set(BUILD "${WORK}/build")
set(STAGE "${WORK}/stage")
include(${CMAKE_CURRENT_LIST_DIR}/check_install.cmake)
