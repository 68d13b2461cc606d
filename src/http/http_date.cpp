/*
 * Turns a cookie's date text into UTC seconds in one pass over its tokens. A token with a colon
 * goes to TimeOfDay, one that starts with a digit is the day and then the year, and the rest are
 * looked up as words. The parts start at -1, which means not seen yet, and the helpers return -1
 * for a bad value, so one sign test covers both.
 */
#include "http/http_date.h"

#include <algorithm>
#include <array>
#include <string>

#include "http/ascii.h"
#include "text/number.h"

namespace vkprobe::http {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<std::string_view, 16> kIgnoredWords = {
    "mon",     "tue",       "wed",      "thu",    "fri",      "sat",    "sun", "monday",
    "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "gmt", "utc"};

// Four digits of a year are the longest number a date holds.
constexpr std::uint64_t kMaxDateNumber = 9999;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of 1 to `max_digits` decimal digits and nothing else; -1 otherwise.
int Number(std::string_view text, std::size_t max_digits) {
  if (text.size() > max_digits) return -1;
  std::uint64_t value = 0;
  if (text::ReadDecimal(text, value, kMaxDateNumber) != text::NumberRead::kOk || !text.empty()) {
    return -1;
  }
  return static_cast<int>(value);
}

// "hh:mm:ss" into seconds since midnight; -1 when it is no time of day.
int TimeOfDay(std::string_view text) {
  std::size_t first = text.find(':');
  // Without any colon, `first` is npos and `first + 1` wraps to 0; this search then finds nothing
  // either, and the check below rejects the text.
  std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return -1;
  int hours = Number(text.substr(0, first), 2);
  int minutes = Number(text.substr(first + 1, second - first - 1), 2);
  int seconds = Number(text.substr(second + 1), 2);
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 60) {
    return -1;
  }
  // A leap second, 60, counts as 59. "08:49:37" gives (8 * 60 + 49) * 60 + 37 = 31777.
  return (hours * 60 + minutes) * 60 + std::min(seconds, 59);
}

}  // namespace

std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text) {
  int day = -1, month = -1, year = -1, time = -1;
  while (!text.empty()) {
    // The hyphen separates too, so "06-Nov-1994" yields three tokens; the colon does not, which
    // keeps a time in one piece.
    std::size_t start = text.find_first_not_of(" \t,-");
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    std::size_t end = text.find_first_of(" \t,-");
    std::string_view token = text.substr(0, end);
    text.remove_prefix(token.size());
    if (token.find(':') != std::string_view::npos) {
      if (time >= 0 || (time = TimeOfDay(token)) < 0) return std::nullopt;
    } else if (IsDigit(token[0])) {
      // Position tells the numbers apart: the day must come before the year. Day 0 is refused
      // here, too large a day only by the calendar check at the end.
      if (day < 0) {
        if ((day = Number(token, 2)) < 1) return std::nullopt;
      } else if (year < 0 && (token.size() == 2 || token.size() == 4)) {
        year = Number(token, 4);
        if (year < 0) return std::nullopt;
        // 69 becomes 2069 and 70 becomes 1970; four-digit years stay as written.
        if (token.size() == 2) year += year < 70 ? 2000 : 1900;
      } else {
        return std::nullopt;
      }
    } else {
      std::string word = AsciiLower(token);
      std::size_t found = 0;
      while (found < kMonths.size() && kMonths[found] != word) ++found;
      if (found < kMonths.size() && month < 0) {
        month = static_cast<int>(found) + 1;
      } else if (std::find(kIgnoredWords.begin(), kIgnoredWords.end(), word) ==
                 kIgnoredWords.end()) {
        return std::nullopt;
      }
    }
  }
  if (day < 0 || month < 0 || year < 0 || time < 0) return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year(year),
                                   std::chrono::month(static_cast<unsigned>(month)),
                                   std::chrono::day(static_cast<unsigned>(day))};
  // Catches days the month lacks, such as 30 Feb, or 29 Feb outside a leap year.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date) + std::chrono::seconds(time);
}

}  // namespace vkprobe::http
