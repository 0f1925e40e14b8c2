# Google Benchmark programs and the one-maze program. None of them is a test: they are
# built with the rest and run by hand or by scripts/bench.sh.
find_package(benchmark REQUIRED)

# The test binding's scripted generator and null surface, also when the tests are off.
if(NOT TARGET halvick_test_support)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_BINARY_DIR}/tests/support)
endif()

add_library(halvick_bench_support STATIC bench_support.cpp reference_carver.cpp)
target_include_directories(halvick_bench_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(halvick_bench_support PUBLIC halvick_core PRIVATE halvick_warnings)

add_executable(maze_bench maze_bench.cpp)
target_link_libraries(maze_bench PRIVATE halvick_bench_support halvick_core
                                         halvick_test_support benchmark::benchmark
                                         halvick_warnings)

add_executable(one_maze one_maze.cpp)
target_link_libraries(one_maze PRIVATE halvick_bench_support halvick_core
                                       halvick_test_support halvick_warnings)
