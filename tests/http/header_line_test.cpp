#include "http/header_line.h"

#include <gtest/gtest.h>

namespace vkprobe::http {
namespace {

// Runs a table of headers through HeaderLine and compares the exact lines: an empty value ends the
// line at the colon, while a value of one space still gets the separator.
TEST(HeaderLine, PutsColonAndSpaceBetweenNameAndValueAndNoSpaceBeforeNone) {
  struct Case {
    Header header;
    const char* line;
  };
  const Case cases[] = {
      {{"Content-Length", "5"}, "Content-Length: 5"},
      {{"X-Empty", ""}, "X-Empty:"},
      {{"X-Space", " "}, "X-Space:  "},  // a value of spaces is a value
      {{"", "v"}, ": v"},
      {{"Set-Cookie", "a=b; path=/"}, "Set-Cookie: a=b; path=/"},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderLine(c.header), c.line) << c.line;
}

}  // namespace
}  // namespace vkprobe::http
