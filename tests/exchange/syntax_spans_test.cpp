// Where the colours go in the text a body view shows: the JSON, JSONP and XML views' pieces,
// below a note line too, and nothing for other text.
#include <gtest/gtest.h>

#include <string>

#include "exchange/syntax_spans.h"

namespace vkprobe::exchange {
namespace {

// Each span as its syntax's letter and its bytes.
std::vector<std::string> Read(std::string_view text) {
  static constexpr char kLetters[] = "NSnLTA";
  std::vector<std::string> read;
  std::size_t last = 0;
  for (const SyntaxSpan& span : SyntaxSpans(text)) {
    EXPECT_LE(last, span.begin);
    EXPECT_LT(span.begin, span.end);
    last = span.end;
    read.push_back(std::string(1, kLetters[static_cast<int>(span.syntax)]) + ":" +
                   std::string(text.substr(span.begin, span.end - span.begin)));
  }
  return read;
}

using Spans = std::vector<std::string>;

TEST(SyntaxSpans, ThePiecesOfEachView) {
  const struct {
    std::string text;
    Spans spans;
  } cases[] = {
      {"{\n  \"a\": \"x\",\n  \"b\": [-1.5e3, true, null]\n}\n",
       {"N:\"a\"", "S:\"x\"", "N:\"b\"", "n:-1.5e3", "L:true", "L:null"}},
      {"cb({\n  \"a\": 1\n});\n", {"N:\"a\"", "n:1"}},
      {"[ошибка API 5: войдите снова]\n{\n  \"error\": 5\n}\n", {"N:\"error\"", "n:5"}},
      {"<?xml version=\"1.0\"?>\n<a x=\"1\" y='&amp;'>\n  <b/>t\n</a>\n",
       {"T:<?xml version=\"1.0\"?>", "T:<a ", "A:x", "S:\"1\"", "T: ", "A:y", "S:'&amp;'", "T:>",
        "T:<b/>", "T:</a>"}},
      {"[показан как получен: это не JSON]\n{\"a\":", {}},
      {"<html><p>", {}},
      {"plain", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Read(c.text), c.spans);
  }
}

}  // namespace
}  // namespace vkprobe::exchange
