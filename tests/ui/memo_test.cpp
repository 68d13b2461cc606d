// The answer box with answers of every shape: it gives back the whole answer, copies it whole,
// keeps its text through edits where it cut a long line, and wraps at word boundaries.
#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <random>

#include "forms.h"
#include "ui/memo.h"
#include "ui/window_font.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Longer than one of the box's blocks holds.
constexpr size_t kLongLine = 150000;

// Appends "1,", "2," and so on until the text reaches size, then turns the last comma into the
// closing bracket. Json(16) goes from 13 characters to 15 to 17 and gives {"response":[1,2]}. The
// size must be above 13, or the loop never runs and the opening bracket is the one overwritten.
std::string Json(size_t size) {
  std::string text = "{\"response\":[";
  for (int n = 1; text.size() < size; ++n) text += std::to_string(n) + ",";
  text.back() = ']';
  return text + "}";
}

class MemoTest : public ::testing::Test {
 protected:
  MemoTest() {
    window_.setFont(WindowFont());
    memo_->setGeometry(208, 104, 248, 297);
    window_.show();
  }

  // The position of the first block break that the box made inside a line.
  int FirstCut() const { return memo_->document()->firstBlock().length() - 1; }

  // Must stay declared before memo_, whose initializer passes the address of this window to
  // NewMemo.
  QWidget window_;
  QPlainTextEdit* memo_ = NewMemo(&window_);
};

TEST_F(MemoTest, GivesBackEveryAnswerWhole) {
  const std::string long_line(kLongLine, 'x');
  std::string many_lines(5000, '\n');
  std::string crlf_lines;
  while (crlf_lines.size() < 20000) crlf_lines += "abcdef\r\n";
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  std::string replaced;
  for (int i = 0; i < 9000; ++i) replaced += r;
  // Where the box converts one piece of the answer and the next.
  const std::string piece(65535, 'a');
  const struct {
    const char* name;
    std::string answer;
    std::string text;
  } cases[] = {
      {"every line break", "a\nb\rc\r\nd\n\r", "a\r\nb\r\nc\r\nd\r\n\r\n"},
      {"nothing after NUL", std::string("ab\0c\nd", 6), "ab"},
      {"no-break space", "a\u00A0b", "a\u00A0b"},
      {"its own line separator", "a\u2028b\nc\u2028", "a\u2028b\r\nc\u2028"},
      {"one long line", long_line, long_line},
      {"compact JSON", Json(kLongLine), Json(kLongLine)},
      {"thousands of lines", many_lines, WithCrLf(many_lines)},
      {"long lines between short ones",
       "head\n" + long_line + "\r\n\r\nmid\n" + long_line + "\rend",
       "head\r\n" + long_line + "\r\n\r\nmid\r\n" + long_line + "\r\nend"},
      {"a pair of surrogates where a block ends", std::string(4095, 'a') + "😀" + "b",
       std::string(4095, 'a') + "😀" + "b"},
      {"bytes that are no UTF-8", std::string(9000, '\xFF'), replaced},
      {"ill-formed parts among lines", "a\xE2\x82\nb\xFF\rc\xF0\x9F\r\n",
       "a" + r + "\r\nb" + r + "\r\nc" + r + "\r\n"},
      {"one JSON string", "\"" + long_line + "\"", "\"" + long_line + "\""},
      {"CR LF lines", crlf_lines, crlf_lines},
      {"CR LF between pieces", piece + "\r\nb", piece + "\r\nb"},
      {"a character between pieces", piece + "\xD0\xAF\xE2\x82", piece + "\xD0\xAF" + r},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMemoText(*memo_, c.answer);
    EXPECT_EQ(MemoText(*memo_), c.text);
  }
}

// Random answers of the pieces that the box treats apart, long enough to be cut into blocks,
// against the text the rule gives: each line break (CR, LF or CR LF) as CR LF, each ill-formed
// part as U+FFFD, every other character as it is.
TEST_F(MemoTest, GivesBackRandomAnswersAsTheRuleSays) {
  const struct {
    std::string in, out;
  } tokens[] = {{"\r", "\r\n"},
                {"\n", "\r\n"},
                {"a", "a"},
                {" ", " "},
                {",", ","},
                {"\xFF", "\xEF\xBF\xBD"},
                {"\xE2\x82", "\xEF\xBF\xBD"},
                {"\xD0\xAF", "\xD0\xAF"},
                {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                {"\u2028", "\u2028"},
                {"\u00A0", "\u00A0"}};
  std::mt19937 random(25);
  for (int round = 0; round < 20; ++round) {
    std::string answer;
    std::string text;
    bool after_cr = false;
    const size_t length = random() % 30000;
    if (round == 0) {
      // A line that ends where a block is full, and a long one after it.
      answer = std::string(4095, 'a') + "\n" + std::string(10000, 'b');
      text = std::string(4095, 'a') + "\r\n" + std::string(10000, 'b');
    }
    // Long runs of one piece, so that lines and words come long and short.
    while (answer.size() < length) {
      const auto& token = tokens[random() % std::size(tokens)];
      for (size_t n = 1 + (random() % 3 == 0 ? random() % 5000 : 0); n > 0; --n) {
        answer += token.in;
        if (!(after_cr && token.in == "\n")) text += token.out;
        after_cr = token.in == "\r";
      }
    }
    SetMemoText(*memo_, answer);
    ASSERT_EQ(MemoText(*memo_), text) << "round " << round;
    // No block is longer than the box lays out in a few milliseconds.
    for (QTextBlock b = memo_->document()->firstBlock(); b.isValid(); b = b.next()) {
      ASSERT_LE(b.length(), 4096 + 1) << "round " << round << ", block " << b.blockNumber();
    }
  }
}

TEST_F(MemoTest, TheSameLongAnswerAgainLeavesCaretAndScroll) {
  const std::string answer = std::string(kLongLine, 'x') + "\n" + std::string(3000, '\n');
  SetMemoText(*memo_, answer);
  QTextCursor caret = memo_->textCursor();
  caret.setPosition(100000);
  memo_->setTextCursor(caret);
  const int scroll = memo_->verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);

  SetMemoText(*memo_, answer);
  EXPECT_EQ(memo_->textCursor().position(), 100000);
  EXPECT_EQ(memo_->verticalScrollBar()->value(), scroll);

  SetMemoText(*memo_, answer + "!");
  EXPECT_EQ(memo_->textCursor().position(), 0);
  EXPECT_EQ(memo_->verticalScrollBar()->value(), 0);
  EXPECT_FALSE(memo_->isReadOnly());
  EXPECT_EQ(MemoText(*memo_), WithCrLf(answer + "!"));
}

TEST_F(MemoTest, CopiesTheAnswerWithoutItsCuts) {
  const std::string line = Json(kLongLine);
  SetMemoText(*memo_, "first\r\n" + line + "\n\u00A0last");
  QTest::keyClick(memo_, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo_, Qt::Key_C, Qt::ControlModifier);
  // The clipboard holds plain \n breaks, unlike the \r\n that MemoText returns.
  EXPECT_EQ(QApplication::clipboard()->text(),
            u"first\n"_s + QString::fromStdString(line) + u"\n last"_s);

  // Part of the line, across the first cut.
  SetMemoText(*memo_, line);
  QTextCursor selection = memo_->textCursor();
  selection.setPosition(FirstCut() - 3);
  selection.setPosition(FirstCut() + 4, QTextCursor::KeepAnchor);
  memo_->setTextCursor(selection);
  memo_->copy();
  // The selection spans seven positions, but the cut takes one of them, so six characters are
  // expected. The changing digits of the JSON would reveal a shift that a run of equal letters
  // would hide.
  const qsizetype from = FirstCut() - 3;
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(line.substr(from, 6)));
}

TEST_F(MemoTest, EditsAroundACutKeepTheText) {
  const std::string line(kLongLine, 'x');
  SetMemoText(*memo_, line);
  const int cut = FirstCut();
  ASSERT_GT(cut, 0);
  // If the box had not cut the line, FirstCut would return the full length and the edits below
  // would test nothing.
  ASSERT_LT(cut, static_cast<int>(kLongLine));
  QTextCursor caret = memo_->textCursor();

  // Typing before the cut moves it along.
  memo_->setTextCursor(caret);
  QTest::keyClicks(memo_, "ab");
  EXPECT_EQ(MemoText(*memo_), "ab" + line);

  // A line break typed where the box cut the line is the only one.
  caret.setPosition(cut + 2);
  // The two typed letters pushed the cut from cut to cut + 2, so the caret stands at the end of
  // the first block.
  memo_->setTextCursor(caret);
  QTest::keyClick(memo_, Qt::Key_Return);
  EXPECT_EQ(MemoText(*memo_), "ab" + line.substr(0, cut) + "\r\n" + line.substr(cut));

  // Deleting the box's own cut takes no character of the text.
  SetMemoText(*memo_, line);
  caret.setPosition(FirstCut());
  memo_->setTextCursor(caret);
  QTest::keyClick(memo_, Qt::Key_Delete);
  EXPECT_EQ(MemoText(*memo_), line);
}

TEST_F(MemoTest, WrapsAtSpacesAndAnywhereInALongWord) {
  std::string words;
  while (words.size() < 2000) words += "alpha beta gamma delta ";
  const std::string word(3000, 'w');
  for (const std::string& answer : {words, word, words + word}) {
    SetMemoText(*memo_, answer);
    const QTextBlock block = memo_->document()->firstBlock();
    // Called for its side effect: the plain text layout breaks a block into lines only on demand,
    // and without this lineCount could still be 0.
    memo_->document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    ASSERT_GT(layout->lineCount(), 10);
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      EXPECT_LE(line.naturalTextWidth(), memo_->viewport()->width());
      if (answer == words && i > 0) {
        EXPECT_EQ(block.text()[line.textStart() - 1], u' ') << "line " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vkprobe::ui::test
