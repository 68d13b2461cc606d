// Permission checks mean nothing to root, who passes them all: a permission case runs in a
// child process as the unprivileged user "nobody" (65534) when the suite runs as root, and
// in the test's own process when the suite is unprivileged already.
#pragma once

#include <functional>
#include <string>

namespace vkprobe::test {

inline constexpr unsigned kNobody = 65534;

// What `action` returned, run as an unprivileged user; files the action touches must be
// reachable by that user (ChownToNobody).
std::string AsNobody(const std::function<std::string()>& action);

// Gives the file to the user AsNobody runs as, when that is another user.
void ChownToNobody(const std::string& path);

}  // namespace vkprobe::test
