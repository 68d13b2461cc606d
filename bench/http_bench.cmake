find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
add_executable(http_bench http_bench.cpp)
target_link_libraries(http_bench PRIVATE vkprobe_http vkprobe_bench_support vkprobe_bench_os
  CURL::libcurl Threads::Threads)
# The cookie flood: the bounds of the cookie store and of an answer's header block.
add_executable(http_bench_flood http_bench_flood.cpp)
target_link_libraries(http_bench_flood PRIVATE vkprobe_http vkprobe_bench_os Threads::Threads)
