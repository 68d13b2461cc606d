/*
 * Holds ParseHttpDate to one contract, an optional UTC time: the first list of spellings has to
 * yield a single instant, a pair of dates fixes the century of two-digit years, and the last list
 * has to yield no value.
 */
#include "http/http_date.h"

#include <gtest/gtest.h>

namespace vkprobe::http {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

TEST(HttpDateTest, ReadsTheThreeHttpFormsAndWhatServersSendForCookies) {
  const auto expected = sys_days(1994y / 11 / 6) + 8h + 49min + 37s;
  for (const char* text :
       {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
        "Sun Nov  6 08:49:37 1994", "Sun, 06-Nov-1994 08:49:37 GMT",
        "sun, 06 NOV 1994 08:49:37 gmt", "Sun, 06 Nov 1994 08:49:37 +0000",
        "\"Sun, 06 Nov 1994 08:49:37 GMT\"", "Sun, 06 November 1994 8:49:37 UTC",
        "06 Nov 1994 08:49:37", "1994 Nov 6 08:49:37", "Sun, 06 Nov 1994 08:49:37 GMT 7"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseHttpDate(text), expected);
  }
}

TEST(HttpDateTest, TwoDigitYearsSplitAtSeventy) {
  // 70 is the lowest year read as 19xx and 69 the highest read as 20xx, so the two dates lie
  // almost a century apart.
  EXPECT_EQ(ParseHttpDate("Thursday, 01-Jan-70 00:00:00 GMT"), sys_days(1970y / 1 / 1));
  EXPECT_EQ(ParseHttpDate("Tuesday, 31-Dec-69 23:59:59 GMT"),
            sys_days(2069y / 12 / 31) + 23h + 59min + 59s);
}

TEST(HttpDateTest, RejectsWhatIsNoDate) {
  // Near misses matter most here: 31 Feb passes a plain 1 to 31 check, and hour 24 and second 60
  // are one past their ranges.
  for (const char* text :
       {"", "garbage", "0", "Sun, 31 Feb 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
        "Sun, 06 Nov 1994 08:49 GMT", "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 06 Nov 08:49:37 GMT",
        "Sun, 06 Nov 199 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:60 GMT",
        "Sun, 006 Nov 1994 08:49:37 GMT", "Sun, 32 Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 1600 08:49:37 GMT"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseHttpDate(text).has_value());
  }
}

}  // namespace
}  // namespace vkprobe::http
