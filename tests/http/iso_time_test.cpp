#include "http/iso_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <random>
#include <string>

namespace vkprobe::http {
namespace {

using namespace std::chrono;

// The C library's broken-down UTC time, the reference, with the milliseconds cut down.
std::string Reference(sys_time<milliseconds> time) {
  const auto ms = time.time_since_epoch().count();
  const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(ms - seconds * 1000));
  return std::string(text, length) + millis;
}

TEST(IsoTime, WritesUtcWithMillisecondsCutNotRounded) {
  struct Case {
    system_clock::time_point time;
    const char* expected;
  };
  const Case cases[] = {
      {sys_days{1970y / 1 / 1}, "1970-01-01T00:00:00.000Z"},
      {sys_days{2024y / 2 / 29} + 23h + 59min + 59s + 999999us, "2024-02-29T23:59:59.999Z"},
      {sys_days{1970y / 1 / 1} - 1us, "1969-12-31T23:59:59.999Z"},
      {sys_days{2027y / 1 / 1} + 5h + 50min + 54s + 123ms, "2027-01-01T05:50:54.123Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsoTime(c.time), c.expected);
}

TEST(IsoTime, AgreesWithGmtimeFrom1900To2200) {
  std::mt19937_64 random(8601);
  const auto first = sys_days{1900y / 1 / 1}.time_since_epoch();
  const auto last = sys_days{2200y / 1 / 1}.time_since_epoch();
  std::uniform_int_distribution<std::int64_t> pick(duration_cast<milliseconds>(first).count(),
                                                   duration_cast<milliseconds>(last).count());
  for (int n = 0; n < 20000; ++n) {
    const sys_time<milliseconds> time{milliseconds{pick(random)}};
    ASSERT_EQ(IsoTime(time + 999us), Reference(time));
  }
}

}  // namespace
}  // namespace vkprobe::http
