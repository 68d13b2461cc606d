# Saving a full journal as HAR from the exchange window.
add_executable(har_bench har_bench.cpp)
target_link_libraries(har_bench PRIVATE vkprobe_exchange vkprobe_bench_os vkprobe_bench_shapes)
