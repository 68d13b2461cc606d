# The exchange list's free-text filter over a full journal of the largest answers it keeps.
add_executable(call_filter_bench call_filter_bench.cpp)
target_link_libraries(call_filter_bench PRIVATE vkprobe_exchange vkprobe_bench_shapes)
