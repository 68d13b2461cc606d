# Start-up of the program against a bare Qt window: the driver runs the two launchers.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(startup_bench startup_bench.cpp)
target_compile_definitions(startup_bench PRIVATE STARTUP_BENCH_DRIVER)
target_link_libraries(startup_bench PRIVATE vkprobe_bench_os)

add_executable(startup_bench_vkprobe startup_bench.cpp)
target_compile_definitions(startup_bench_vkprobe PRIVATE STARTUP_BENCH_VKPROBE)
target_link_libraries(startup_bench_vkprobe PRIVATE vkprobe_main vkprobe_bench_os)

add_executable(startup_bench_bare startup_bench.cpp)
target_compile_definitions(startup_bench_bare PRIVATE STARTUP_BENCH_BARE)
target_link_libraries(startup_bench_bare PRIVATE Qt6::Widgets vkprobe_bench_os)

add_dependencies(startup_bench startup_bench_vkprobe startup_bench_bare)
