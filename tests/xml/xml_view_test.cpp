// The XML view: every piece copied exactly, a fixed layout, what is no XML shown as received
// under its note, the size bound at its limit and one past it, depth 10^6, and on random
// documents the verdict and the kept content against expat.
#include "xml/xml_view.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "expat_events.h"

namespace vkprobe::xml {
namespace {

TEST(XmlView, KeepsEveryPieceAsWritten) {
  const struct {
    const char* name;
    std::string answer;
    std::string view;
  } cases[] = {
      {"an error answer",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<error><error_code>4</error_code>"
       "<error_msg>Incorrect signature</error_msg><request_params list=\"true\"><param>"
       "<key>api_id</key><value>1</value></param></request_params></error>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<error>\n  <error_code>4</error_code>\n"
       "  <error_msg>Incorrect signature</error_msg>\n  <request_params list=\"true\">\n"
       "    <param>\n      <key>api_id</key>\n      <value>1</value>\n    </param>\n"
       "  </request_params>\n</error>\n"},
      {"attributes, references and spaces inside tags as written",
       "<a  b = 'x &amp; &#x41;'\tc=\"&lt;\" ><e  /></a >",
       "<a  b = 'x &amp; &#x41;'\tc=\"&lt;\" >\n  <e  />\n</a >\n"},
      {"text keeps its spaces; nothing is put beside it", "<p>  two  spaces <b>bold</b> tail\n</p>",
       "<p>  two  spaces <b>bold</b> tail\n</p>\n"},
      {"whitespace between tags goes, empty elements stay on one line",
       "\r\n<r>\n\t<a>\n</a>  <b/>\r\n</r>\n\n", "<r>\n  <a></a>\n  <b/>\n</r>\n"},
      {"CDATA and the spaces beside it, comments, PIs",
       "<!-- c --><r> <![CDATA[ <x> ]]> <?pi data?><!--in--></r><?end?>",
       "<!-- c -->\n<r> <![CDATA[ <x> ]]> <?pi data?>\n  <!--in-->\n</r>\n<?end?>\n"},
      {"a document type with its subset", "<!DOCTYPE r [<!ENTITY e \"]>\"><!-- ' -->]><r>&e;</r>",
       "<!DOCTYPE r [<!ENTITY e \"]>\"><!-- ' -->]>\n<r>&e;</r>\n"},
      {"a byte-order mark and Cyrillic", "\xEF\xBB\xBF<имя>Иван</имя>",
       "\xEF\xBB\xBF<имя>Иван</имя>\n"},
  };
  // Comparing expat's lines for both strings checks that the layout changed no content: the added
  // indentation is whitespace between markup, which ExpatEvents drops, while a space added beside
  // real text would show.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsXml(c.answer));
    EXPECT_EQ(XmlView(c.answer), c.view);
    EXPECT_EQ(ExpatEvents(XmlView(c.answer)), ExpatEvents(c.answer));
  }
}

TEST(XmlView, IndentationStopsGrowingAtItsCap) {
  // Two levels past the cap: the outermost element stands at level 0, so the last two both reach
  // the capped indentation. The search below expects them at the same column, the inner one empty
  // on one line.
  const std::size_t levels = kMaxIndentLevels + 2;
  std::string answer;
  for (std::size_t i = 0; i < levels; ++i) answer += "<a>";
  for (std::size_t i = 0; i < levels; ++i) answer += "</a>";
  const std::string view = XmlView(answer);
  const std::string deepest(kIndentWidth * kMaxIndentLevels, ' ');
  EXPECT_NE(view.find("\n" + deepest + "<a>\n" + deepest + "<a></a>\n" + deepest + "</a>\n"),
            std::string::npos)
      << view;
  // One more space after the deepest indentation would mean that some line went past the cap.
  EXPECT_EQ(view.find("\n" + deepest + " "), std::string::npos);
}

TEST(XmlView, WhatIsNoXmlIsShownAsReceivedUnderItsNote) {
  const std::string cases[] = {
      "",
      " \n",
      "text",
      "{\"response\":1}",
      "<a>",
      "<a></b>",
      "<a/><b/>",
      "x<a/>",
      "<a/>x",
      "<a b=1/>",
      "<a b='1'c='2'/>",
      "<a b='1' b='2'/>",
      "<a b='<'/>",
      "<a>&nbsp;</a>",
      "<a>&#0;</a>",
      "<a>&#x110000;</a>",
      // Past 32 bits: 2^32 + 10 is no line feed.
      "<a>&#4294967306;</a>",
      "<a>&#x10000000A;</a>",
      "<a>&amp</a>",
      "<a>]]></a>",
      "<a><!-- -- --></a>",
      "<a><!-- x ---></a>",
      "<![CDATA[x]]><a/>",
      "<a/><!DOCTYPE a>",
      "<a/> <?xml version=\"1.0\"?>",
      "<a>\x01</a>",
      "<a>\xC3</a>",
      "<a>\xEF\xBF\xBE</a>",
      "<a>\xED\xA0\x80</a>",
  };
  // Expat must refuse each case too, so the list cannot drift from what a real parser rejects. The
  // answer follows the note byte for byte, even when it is empty or holds invalid UTF-8.
  for (const std::string& answer : cases) {
    SCOPED_TRACE(answer);
    EXPECT_FALSE(IsXml(answer));
    EXPECT_FALSE(ExpatEvents(answer).has_value());
    EXPECT_EQ(XmlView(answer), NotXmlNote() + "\n" + answer);
  }
  EXPECT_EQ(NotXmlNote(), "[показан как получен: это не XML]");
}

// Answers whose indented text grows past four times their size: empty elements nested past
// the indentation cap, then a text whose length tunes the text's size byte by byte. Spaces
// after the root raise the bound and leave the indented text as it is.
TEST(XmlView, SizeBoundAtItsLimitAndOnePast) {
  std::string blocks;
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 40; ++k) blocks += "<b>";
    for (int k = 0; k < 40; ++k) blocks += "</b>";
  }
  const auto answer = [&](std::size_t letters) {
    return "<r>" + blocks + "<t>" + std::string(letters, 'a') + "</t></r>";
  };
  // Each added letter lengthens the indented text by one byte, so within kMaxGrowth tries its size
  // is a multiple of kMaxGrowth. The lambda changes letters by reference, and the count it stops
  // at is used below.
  std::size_t letters = 1;
  const std::string indented_at = [&] {
    while (true) {
      // 65536 trailing spaces lift the bound far enough for the indented text itself to come back
      // instead of the note.
      std::string view = XmlView(answer(letters) + std::string(1 << 16, ' '));
      if (view.size() % kMaxGrowth == 0) return view;
      ++letters;
    }
  }();
  const std::size_t size = answer(letters).size();
  // Without the padding the text must exceed the bound. That makes spaces at least 1, so neither
  // the unsigned subtraction below nor spaces - 1 wraps around.
  ASSERT_GT(indented_at.size(), MaxViewSize(size));
  // Solves kMaxGrowth * (size + spaces) + kMaxGrowthSlack = indented size for spaces; the
  // assertion on at_limit confirms that the division left no remainder.
  const std::size_t spaces = (indented_at.size() - kMaxGrowthSlack) / kMaxGrowth - size;

  const std::string at_limit = answer(letters) + std::string(spaces, ' ');
  ASSERT_EQ(MaxViewSize(at_limit.size()), indented_at.size());
  EXPECT_EQ(XmlView(at_limit), indented_at);

  // One letter more and one space fewer keep the answer's size, and so its bound, while the
  // indented text grows by one byte and no longer fits.
  const std::string past = answer(letters + 1) + std::string(spaces - 1, ' ');
  ASSERT_EQ(past.size(), at_limit.size());
  EXPECT_EQ(XmlView(past), TooLongNote(past.size()) + "\n" + past);
  EXPECT_EQ(TooLongNote(past.size()),
            "[XML показан как получен: с отступами он занял бы больше 4 × " +
                std::to_string(past.size()) + " + 4096 байт]");
}

// A parser that recursed once per level could exhaust the call stack here. The nested answer has
// 3,000,000 + 26 + 4,000,000 bytes, so its bound is 4 × 7,000,026 + 4096 = 28,004,200, which the
// indented text would exceed.
TEST(XmlView, DepthOfAMillion) {
  const std::size_t depth = 1'000'000;
  std::string nested;
  for (std::size_t i = 0; i < depth; ++i) nested += "<a>";
  // Copied before any closing tag is added: a million elements left open, which is not XML.
  const std::string open = nested;
  nested += "<error_code>6</error_code>";
  for (std::size_t i = 0; i < depth; ++i) nested += "</a>";
  ASSERT_TRUE(IsXml(nested));
  EXPECT_EQ(XmlView(nested), TooLongNote(nested.size()) + "\n" + nested);
  EXPECT_FALSE(IsXml(open));
  EXPECT_EQ(XmlView(open), NotXmlNote() + "\n" + open);
  // The third a holds another element, so it has no plain text to return.
  EXPECT_EQ(ElementText(nested, {"a", "a", "a"}), std::nullopt);
  // The search has to pass over the whole deep subtree: the 6 inside it is no direct child of
  // error, the 4 after it is.
  EXPECT_EQ(ElementText("<error>" + nested + "<error_code>4</error_code></error>",
                        {"error", "error_code"}),
            "4");
}

TEST(XmlView, ElementText) {
  const std::string answer =
      "<?xml version=\"1.0\"?><error><request_params><error_code>9</error_code>"
      "</request_params><error_code> 4 </error_code><error_code>5</error_code>"
      "<error_msg>a &amp; <![CDATA[b]]></error_msg><empty/><mixed>x<i/></mixed></error>";
  // The 9 comes first in the document but lies one level too deep. Of the two direct children the
  // first wins, with its spaces kept.
  EXPECT_EQ(ElementText(answer, {"error", "error_code"}), " 4 ");
  // References and CDATA come back as written, not decoded.
  EXPECT_EQ(ElementText(answer, {"error", "error_msg"}), "a &amp; <![CDATA[b]]>");
  EXPECT_EQ(ElementText(answer, {"error", "request_params", "error_code"}), "9");
  // An empty element gives an empty string; nullopt is for a path that is not found or an element
  // with children.
  EXPECT_EQ(ElementText(answer, {"error", "empty"}), "");
  EXPECT_EQ(ElementText(answer, {"error", "mixed"}), std::nullopt);
  EXPECT_EQ(ElementText(answer, {"error", "none"}), std::nullopt);
  EXPECT_EQ(ElementText(answer, {"response", "error_code"}), std::nullopt);
  // A second root makes the whole answer no XML, so nothing is returned although the path matches
  // before it.
  EXPECT_EQ(ElementText(answer + "<x/>", {"error", "error_code"}), std::nullopt);
}

// Random documents from pieces that are XML alone and pieces that break it: expat's verdict is
// the view's, and what expat reads from the view is what it reads from the answer.
TEST(XmlView, AgreesWithExpatOnRandomDocuments) {
  const std::string pieces[] = {
      "<a>",        "</a>",    "<b x='1'>", "</b>",
      "<c/>",       " ",       "\n  ",      "text",
      " t ",        "&amp;",   "&#1080;",   "<![CDATA[ d ]]>",
      "<!-- c -->", "<?p i?>", "Иван",      "<",
      "&",          "]]>",     "\"",        "<a y=\"&lt;\"/>",
  };
  // The fixed seed repeats the same documents on each run with a given standard library, so a
  // failure can be reproduced.
  std::mt19937 random(24);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  int xml_count = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string answer = "<r>";
    // Between 0 and 11 pieces; none leaves an empty r element, which is XML.
    const std::size_t count = random() % 12;
    for (std::size_t i = 0; i < count; ++i) answer += pieces[piece(random)];
    answer += "</r>";
    SCOPED_TRACE(answer);
    const auto read = ExpatEvents(answer);
    ASSERT_EQ(IsXml(answer), read.has_value());
    if (!read) continue;
    ++xml_count;
    const std::string view = XmlView(answer);
    ASSERT_EQ(ExpatEvents(view), read) << view;
    // Viewing a view changes nothing: the layout is already in its final form.
    ASSERT_EQ(XmlView(view), view);
  }
  // Refused documents leave the loop early, so this sets a floor on how many reached the
  // comparisons of the view.
  EXPECT_GT(xml_count, 1000);
}

}  // namespace
}  // namespace vkprobe::xml
