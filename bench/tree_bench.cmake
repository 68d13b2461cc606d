# The answer tree, the colours and the comparison at a 1 MiB answer of the worst shapes.
add_executable(tree_bench tree_bench.cpp)
target_link_libraries(tree_bench PRIVATE vkprobe_exchange vkprobe_bench_os vkprobe_bench_shapes)
