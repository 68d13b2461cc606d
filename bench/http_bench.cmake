find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
add_executable(http_bench http_bench.cpp)
target_link_libraries(http_bench PRIVATE vkprobe_http vkprobe_bench_support CURL::libcurl
  Threads::Threads)
