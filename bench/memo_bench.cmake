# The answer box with answers of every shape; each runs in a child process of its own.
add_executable(memo_bench memo_bench.cpp)
target_link_libraries(memo_bench PRIVATE vkprobe_widgets vkprobe_text vkprobe_bench_os vkprobe_bench_shapes)
