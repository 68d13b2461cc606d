#include "http/http_date.h"

#include <array>
#include <cstdint>

#include "http/ascii.h"
#include "text/number.h"

namespace vkprobe::http {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};
// Four digits of a year are the longest number a date holds.
constexpr std::uint64_t kMaxDateNumber = 9999;
// RFC 6265 refuses earlier years, which no cookie needs.
constexpr int kFirstYear = 1601;

bool IsDelimiter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == 0x09 || (byte >= 0x20 && byte <= 0x2F) || (byte >= 0x3B && byte <= 0x40) ||
         (byte >= 0x5B && byte <= 0x60) || (byte >= 0x7B && byte <= 0x7E);
}

// A run of `min_digits` to `max_digits` digits at the front of `text`, which moves past it;
// -1 when the run is shorter or longer.
int Digits(std::string_view& text, std::size_t min_digits, std::size_t max_digits) {
  const std::size_t before = text.size();
  std::uint64_t value = 0;
  if (text::ReadDecimal(text, value, kMaxDateNumber) != text::NumberRead::kOk) return -1;
  const std::size_t length = before - text.size();
  if (length < min_digits || length > max_digits) return -1;
  return static_cast<int>(value);
}

// A number of 1 to 2 (or 2 to 4) digits that ends the token or is followed by a non-digit.
int Number(std::string_view token, std::size_t min_digits, std::size_t max_digits) {
  return Digits(token, min_digits, max_digits);
}

// "h:m:s", each part of one or two digits, then the token's end or a non-digit; seconds since
// midnight, or -1.
int TimeOfDay(std::string_view token) {
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (!token.starts_with(':')) return -1;
      token.remove_prefix(1);
    }
    if ((parts[i] = Digits(token, 1, 2)) < 0) return -1;
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return -1;
  return (parts[0] * 60 + parts[1]) * 60 + parts[2];
}

int Month(std::string_view token) {
  if (token.size() < 3) return -1;
  const std::string prefix = AsciiLower(token.substr(0, 3));
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (kMonths[i] == prefix) return static_cast<int>(i) + 1;
  }
  return -1;
}

}  // namespace

std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text) {
  int day = -1, month = -1, year = -1, time = -1;
  while (!text.empty()) {
    std::size_t start = 0;
    while (start < text.size() && IsDelimiter(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !IsDelimiter(text[end])) ++end;
    const std::string_view token = text.substr(start, end - start);
    text.remove_prefix(end);
    if (token.empty()) break;
    // Each part is taken from the first token that has its form; the others are ignored.
    int value = -1;
    if (time < 0 && (value = TimeOfDay(token)) >= 0) {
      time = value;
    } else if (day < 0 && (value = Number(token, 1, 2)) >= 0) {
      day = value;
    } else if (month < 0 && (value = Month(token)) >= 0) {
      month = value;
    } else if (year < 0 && (value = Number(token, 2, 4)) >= 0) {
      year = value;
    }
  }
  if (year >= 70 && year <= 99) year += 1900;
  if (year >= 0 && year <= 69) year += 2000;
  if (day < 1 || day > 31 || month < 0 || year < kFirstYear || time < 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date) + std::chrono::seconds(time);
}

}  // namespace vkprobe::http
