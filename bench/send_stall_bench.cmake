# A stalled upload with the real send wait; it takes about a minute.
find_package(Threads REQUIRED)
add_executable(send_stall_bench send_stall_bench.cpp)
target_link_libraries(send_stall_bench PRIVATE vkprobe_http vkprobe_bench_os Threads::Threads)
