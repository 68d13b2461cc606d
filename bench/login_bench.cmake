# The login window of the program against one bare QWebEngineView: the driver starts the
# sandbox and the two launchers.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
add_library(login_bench_launch STATIC login_bench_launch.cpp)
target_link_libraries(login_bench_launch PUBLIC Qt6::Core)

add_executable(login_bench login_bench.cpp)
target_link_libraries(login_bench PRIVATE vkprobe_bench_support vkprobe_bench_os)
target_compile_definitions(login_bench PRIVATE
  LOGIN_BENCH_SANDBOX="$<TARGET_FILE:vkprobe-sandbox>")

add_executable(login_bench_vkprobe login_bench_vkprobe.cpp)
target_link_libraries(login_bench_vkprobe PRIVATE vkprobe_main login_bench_launch)

add_executable(login_bench_minimal login_bench_minimal.cpp)
target_link_libraries(login_bench_minimal PRIVATE login_bench_launch Qt6::WebEngineWidgets)

# The login window loads its browser from next to the executable, as in the installed program.
set(login_bench_browser ${CMAKE_CURRENT_BINARY_DIR}/libvkprobe_browser.so)
add_custom_command(OUTPUT ${login_bench_browser}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vkprobe_browser> ${login_bench_browser}
  DEPENDS vkprobe_browser)
add_custom_target(login_bench_browser_copy DEPENDS ${login_bench_browser})

add_dependencies(login_bench login_bench_vkprobe login_bench_minimal login_bench_browser_copy
  vkprobe-sandbox)
