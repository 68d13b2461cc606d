// The search across every call: what it finds in each place a hop shows, in which order, and,
// on random texts, the same matches as a plain reference search written from the rule (every
// occurrence ignoring case, each after the last one's end).
#include "exchange/journal_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <random>

#include "exchange/text_find.h"

namespace vkprobe::exchange {

void PrintTo(const JournalMatch& match, std::ostream* out) {
  *out << "{hop " << match.hop << ", place " << static_cast<int>(match.place) << ", " << match.begin
       << ".." << match.end << "}";
}

namespace {

using namespace Qt::Literals::StringLiterals;
using enum HopPlace;

http::Hop ApiHop(std::uint64_t serial, std::string body) {
  http::Hop hop;
  hop.serial = serial;
  hop.url = "http://127.0.0.1/api.php";
  hop.request =
      "POST /api.php HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n"
      "method=getProfiles&name=%D0%9F%D0%B0%D0%B2%D0%B5%D0%BB";
  hop.form_lines = {"method=getProfiles", "name=%D0%9F%D0%B0%D0%B2%D0%B5%D0%BB"};
  hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", "application/json"}}}};
  hop.body = std::move(body);
  hop.body_size = hop.body.size();
  return hop;
}

std::vector<HopPlace> Places(const std::vector<JournalMatch>& matches) {
  std::vector<HopPlace> places;
  for (const JournalMatch& match : matches) places.push_back(match.place);
  return places;
}

TEST(JournalSearch, FindsInEveryPlaceAsTheViewsShowIt) {
  http::Hop failed = ApiHop(7, "");
  failed.blocks.clear();
  failed.error = "Connection refused by ПИР";
  const std::deque<http::Hop> hops = {ApiHop(5, R"({"response":{"uid":1}})"), failed};
  const struct {
    QString needle;
    std::vector<JournalMatch> matches;
  } cases[] = {
      // The address, then the request line, hop by hop.
      {u"API.php"_s,
       {{5, kAddress, 17, 24}, {5, kRequest, 6, 13}, {7, kAddress, 17, 24}, {7, kRequest, 6, 13}}},
      // A form field decoded, case ignored in Cyrillic too; its encoded bytes do not match.
      {u"павел"_s, {{5, kFormField, 1, 1}, {7, kFormField, 1, 1}}},
      {u"%D0%9F"_s, {{5, kRequest, 96, 102}, {7, kRequest, 96, 102}}},
      // A header of the request and one of the answer, at its place in the head as received.
      {u"content-type"_s, {{5, kRequest, 23, 35}, {5, kAnswerHead, 16, 28}, {7, kRequest, 23, 35}}},
      // The body as its view lays it out, not as it came.
      {u"\"uid\": 1"_s, {{5, kBody, 22, 30}}},
      {u"{\"uid\":1}"_s, {}},
      // The message of a hop that failed, below its (empty) head.
      {u"пир"_s, {{7, kAnswerHead, 31, 34}}},
      {u""_s, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle.toStdString());
    EXPECT_EQ(SearchJournal(hops, c.needle), c.matches);
  }
}

// Hop by hop, and in a hop in the order of its tabs, whatever the order of the texts.
TEST(JournalSearch, OrderIsJournalThenTabs) {
  std::deque<http::Hop> hops = {ApiHop(1, R"({"x":"getprofiles"})"), ApiHop(2, "{}")};
  hops[0].blocks[0].headers.push_back({"X-Method", "getProfiles"});
  EXPECT_EQ(Places(SearchJournal(hops, u"getprofiles"_s)),
            (std::vector{kRequest, kFormField, kAnswerHead, kBody, kRequest, kFormField}));
  const std::vector<JournalMatch> matches = SearchJournal(hops, u"getprofiles"_s);
  EXPECT_EQ(std::count_if(matches.begin(), matches.end(),
                          [](const JournalMatch& match) { return match.hop == 1; }),
            4);
}

// The reference: lower-case both (ASCII), then each occurrence from the last one's end.
std::vector<TextSpan> Reference(const std::string& text, const std::string& needle) {
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string hay = lower(text);
  const std::string pin = lower(needle);
  std::vector<TextSpan> spans;
  for (std::size_t at = hay.find(pin); at != std::string::npos;
       at = hay.find(pin, at + pin.size())) {
    spans.push_back({at, at + pin.size()});
  }
  return spans;
}

TEST(JournalSearch, TextMatchesAgreeWithAPlainSearchOnRandomTexts) {
  std::mt19937 random(29);
  const std::string letters = "aAbB \n";
  const auto draw = [&](std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += letters[random() % letters.size()];
    return text;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string text = draw(random() % 64);
    std::string needle = draw(1 + random() % 3);
    std::erase(needle, '\n');  // the find field takes no line break
    if (needle.empty()) continue;
    ASSERT_EQ(FindText(text, QString::fromStdString(needle)), Reference(text, needle))
        << '"' << text << "\" \"" << needle << '"';
  }
}

}  // namespace
}  // namespace vkprobe::exchange
