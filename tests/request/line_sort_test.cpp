#include "request/line_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vkprobe::request {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareLines, IgnoresCaseButNotLetters) {
  struct Case {
    std::string a, b;
    int expected;
  };
  const Case cases[] = {
      {"method=X", "METHOD=x", 0},
      {"api_id=1", "method=a", -1},
      {"sid=a", "sig=a", -1},
      {"Привет", "пРИВЕТ", 0},
      {"а", "Б", -1},  // Cyrillic, across case
      {"b", "A", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Sign(CompareLines(c.a, c.b)), c.expected) << c.a;
}

std::vector<std::string> StableSorted(std::vector<std::string> lines) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return CompareLines(a, b) < 0; });
  return lines;
}

// Lines equal but for case end up where this quick sort leaves them; the signature
// depends on that order, so a library sort would change every such request's signature.
TEST(SortLines, LeavesEqualLinesInTheQuickSortOrder) {
  struct Case {
    std::vector<std::string> in, expected;
  };
  const Case cases[] = {
      {{"b", "B", "a"}, {"a", "B", "b"}},
      {{"sid=abc", "api_id=270415", "method=x", "Method=X"},
       {"api_id=270415", "Method=X", "method=x", "sid=abc"}},
      {{"sid=abc", "api_id=270415", "Method=X", "method=x"},
       {"api_id=270415", "method=x", "Method=X", "sid=abc"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = c.in;
    SortLines(lines);
    EXPECT_EQ(lines, c.expected);
    EXPECT_NE(StableSorted(c.in), c.expected) << "case does not tell the sorts apart";
  }
}

TEST(SortLines, SortsLongerListsAndKeepsDuplicates) {
  std::vector<std::string> lines = {"v=5", "count=2", "sid=", "api_id=1", "count=2", "Z", "a"};
  SortLines(lines);
  const std::vector<std::string> expected = {"a",    "api_id=1", "count=2", "count=2",
                                             "sid=", "v=5",      "Z"};
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace vkprobe::request
