/*
 * Checks how the lines of a call are completed, ordered and signed. SortedLines adds the api_id
 * and sid lines to the user's own and sorts them all; Sign digests the result between user id and
 * secret, and SignedLines puts the sig line at the end. The expected signatures are fixed strings,
 * so a change in the order of lines shows up as a different sig.
 */
#include "request/sign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vkprobe::request {
namespace {

using Lines = std::vector<std::string>;
constexpr const char* kTestSecret = "T3stS3cr3t";

TEST(SortedLines, AddsSidAndApiIdAndSortsEverything) {
  struct Case {
    const char* what;
    std::string session_id;
    Lines user_lines, expected;
  };
  const Case cases[] = {
      {"no user lines", "", {}, {"api_id=270415", "sid="}},
      {"method between",
       "s",
       {"method=getProfiles"},
       {"api_id=270415", "method=getProfiles", "sid=s"}},
      {"case ignored in order, kept in text",
       "s",
       {"UIDS=1", "fields=a"},
       {"api_id=270415", "fields=a", "sid=s", "UIDS=1"}},
      {"a copy of the sid line stays beside it",
       "s",
       {"v=1", "sid=s"},
       {"api_id=270415", "sid=s", "sid=s", "v=1"}},
  };
  for (const Case& c : cases) {
    // In plain byte order "UIDS=1" would come first, as capitals precede small letters; with case
    // ignored it follows "sid=s".
    EXPECT_EQ(SortedLines(c.session_id, c.user_lines, "270415"), c.expected) << c.what;
  }
}

// Expected digests come from an independent MD5 (Python's hashlib) over the documented input:
// user id + sorted lines run together + secret.
TEST(Sign, AppendsTheSignatureLast) {
  struct Case {
    const char* what;
    std::string user_id, session_id;
    Lines user_lines;
    std::string sig;
  };
  const Case cases[] = {
      {"one method", "7", "s", {"method=getProfiles"}, "7defad0c4aa2496aaeda0afeed88a1e9"},
      {"nobody logged in", "", "", {}, "b0825f4d01c04de3271bfae802858f2f"},
      {"case-equal lines in quick sort order",
       "42",
       "abc",
       {"method=x", "Method=X"},
       "b67e38fadcbe1edec4a26c5301213c46"},
  };
  for (const Case& c : cases) {
    const Lines sorted = SortedLines(c.session_id, c.user_lines, "270415");
    const Lines signed_lines = Sign(sorted, c.user_id, kTestSecret).SignedLines();
    // Has to end the test on a mismatch, because std::equal reads as many signed lines as there
    // are sorted ones.
    ASSERT_EQ(signed_lines.size(), sorted.size() + 1) << c.what;
    EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), signed_lines.begin())) << c.what;
    EXPECT_EQ(signed_lines.back(), "sig=" + c.sig) << c.what;
  }
}

TEST(Sign, SigStaysLastWhenALineSortsAfterIt) {
  const Lines signed_lines = SignCall("s", "1", {"zzz=1"}, "1", kTestSecret).SignedLines();
  // The lines are api_id=1, sid=s, zzz=1 and then the sig, which is not sorted in with them.
  EXPECT_EQ(signed_lines[2], "zzz=1");
  EXPECT_EQ(signed_lines.back().rfind("sig=", 0), 0u);
}

// Joined without separators, different lines that run together alike sign alike.
TEST(Sign, SignsTheRunOfLinesNotTheirBoundaries) {
  // Both lists run together to "a=1b=2".
  EXPECT_EQ(Sign({"a=1", "b=2"}, "", kTestSecret).sig, Sign({"a=1b", "=2"}, "", kTestSecret).sig);
}

TEST(Md5LowerHex, IsLowerCaseHex) {
  EXPECT_EQ(Md5LowerHex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5LowerHex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace vkprobe::request
