# The search across every call over a full journal of large answers.
add_executable(journal_search_bench journal_search_bench.cpp)
target_link_libraries(journal_search_bench PRIVATE vkprobe_exchange vkprobe_bench_support
  vkprobe_bench_shapes)
