# The journal's memory with bodies of the largest size, past its budget.
find_package(Threads REQUIRED)
add_executable(journal_bench journal_bench.cpp)
target_link_libraries(journal_bench PRIVATE vkprobe_http vkprobe_bench_os Threads::Threads)
