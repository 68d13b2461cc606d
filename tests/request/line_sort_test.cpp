#include "request/line_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>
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

// Deleting the pivot-follows-the-pivot-line branches turns this row into "A a B a b c M=X",
// which is not even in order.
TEST(SortLines, ARowWhereThePivotMustFollowItsLine) {
  std::vector<std::string> lines = {"a", "b", "B", "A", "M=X", "c", "a"};
  SortLines(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "a", "a", "b", "B", "c", "M=X"}));
}

// The quick sort as its steps read, kept apart from the program's: any change to the real one
// that moves a line shows up against it.
void ModelQuickSort(std::vector<std::string>& lines, int l, int r) {
  for (;;) {
    int i = l;
    int j = r;
    int p = (l + r) / 2;
    while (i <= j) {
      while (CompareLines(lines[i], lines[p]) < 0) i = i + 1;
      while (CompareLines(lines[j], lines[p]) > 0) j = j - 1;
      if (i <= j) {
        std::swap(lines[i], lines[j]);
        if (p == i) {
          p = j;
        } else if (p == j) {
          p = i;
        }
        i = i + 1;
        j = j - 1;
      }
    }
    if (l < j) ModelQuickSort(lines, l, j);
    l = i;
    if (!(l < r)) return;
  }
}

// Random lists of 2 to 7 lines over a few letters that differ in case only: the order matches
// the model's line for line, is ascending, and keeps every line.
TEST(SortLines, RandomListsMatchTheModelOfTheSameQuickSort) {
  const std::string alphabet[] = {"a", "A", "b", "B", "c", "M=X", "m=x", "sid=", "api_id=1"};
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<size_t> size(2, 7);
  std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> lines(size(rng));
    for (std::string& line : lines) line = alphabet[pick(rng)];
    std::vector<std::string> expected = lines;
    ModelQuickSort(expected, 0, static_cast<int>(expected.size()) - 1);
    std::vector<std::string> sorted = lines;
    SortLines(sorted);
    ASSERT_EQ(sorted, expected) << ::testing::PrintToString(lines);
    for (size_t k = 1; k < sorted.size(); ++k) {
      ASSERT_LE(CompareLines(sorted[k - 1], sorted[k]), 0) << ::testing::PrintToString(lines);
    }
    std::vector<std::string> in = lines, out = sorted;
    std::sort(in.begin(), in.end());
    std::sort(out.begin(), out.end());
    ASSERT_EQ(in, out) << ::testing::PrintToString(lines);
  }
}

}  // namespace
}  // namespace vkprobe::request
