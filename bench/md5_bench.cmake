find_package(OpenSSL REQUIRED)
add_executable(md5_bench md5_bench.cpp)
target_link_libraries(md5_bench PRIVATE vkprobe_md5 vkprobe_bench_support OpenSSL::Crypto)
