# The exchange window's body tab while answers of every shape arrive; each runs in a child
# process of its own.
add_executable(exchange_bench exchange_bench.cpp)
target_link_libraries(exchange_bench PRIVATE vkprobe_main vkprobe_bench_os vkprobe_bench_shapes)
