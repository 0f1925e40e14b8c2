# Cross build of the full 32-bit Windows saver with mingw-w64. The win32-thread compiler keeps
# the imports to what every 32-bit Windows has (no winpthreads); the runtime is linked
# statically, so the .scr needs no DLL beside the system's.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-i686-w64-mingw32.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
