# Cross build of the core's tests for 32-bit Windows with mingw-w64's posix-thread compiler,
# whose standard library has std::mutex, as GoogleTest needs; the runtime (winpthreads
# included) is linked statically, so the test programs run under Wine on their own.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-i686-w64-mingw32.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
