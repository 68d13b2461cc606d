// The body tab's tree and colours on real widgets: the tree of a JSON and an XML answer, each
// value as written, expanded and collapsed one row or all, the value and path copied; the
// bound at a 1 MiB answer and one byte past it; and the text's colours readable on a light
// and a dark palette by WCAG 2's contrast ratio, written here from its formula.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "exchange/byte_view.h"
#include "exchange/hop_view.h"
#include "exchange/syntax_colours.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

http::Hop Answer(std::string content_type, std::string body) {
  http::Hop hop;
  hop.method = "POST";
  hop.url = "http://127.0.0.1/api.php";
  hop.request = "POST /api.php HTTP/1.1\r\n\r\n";
  hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", std::move(content_type)}}}};
  hop.body_size = body.size();
  hop.body = std::move(body);
  return hop;
}

// WCAG 2.x: relative luminance from the sRGB channels, ratio (L1 + 0.05) / (L2 + 0.05).
double ContrastRatio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](int value) {
      const double s = value / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  return dark;
}

// Whether a pixel of `image` is `colour`, give or take the rounding at a glyph's stem.
bool Painted(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
              std::abs(pixel.blue() - colour.blue()) <=
          6) {
        return true;
      }
    }
  }
  return false;
}

class AnswerTreeTest : public ::testing::Test {
 protected:
  AnswerTreeTest() {
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(view_);
    window_.resize(900, 600);
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    tabs_ = view_->findChild<QTabWidget*>();
    tree_toggle_ = view_->findChild<QCheckBox*>(u"body_as_tree"_s);
    tree_ = view_->findChild<QTreeView*>(u"answer_tree"_s);
    note_ = view_->findChild<QLabel*>(u"answer_tree_note"_s);
  }

  void Show(const http::Hop& hop) {
    view_->Show(&hop, nullptr);
    tabs_->setCurrentIndex(2);
    QCoreApplication::processEvents();
  }
  QPushButton* Button(const QString& name) { return view_->findChild<QPushButton*>(name); }
  QString Copied(const QModelIndex& index, const QString& button) {
    tree_->setCurrentIndex(index);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(Button(button), Qt::LeftButton);
    return QGuiApplication::clipboard()->text();
  }
  int VisibleRows(const QModelIndex& parent = {}) {
    int rows = 0;
    for (int row = 0; row < tree_->model()->rowCount(parent); ++row) {
      const QModelIndex index = tree_->model()->index(row, 0, parent);
      ++rows;
      if (tree_->isExpanded(index)) rows += VisibleRows(index);
    }
    return rows;
  }
  exchange::ByteView* Text() { return view_->findChild<exchange::ByteView*>(u"body_text"_s); }

  QWidget window_;
  exchange::HopView* view_ = new exchange::HopView;
  QTabWidget* tabs_;
  QCheckBox* tree_toggle_;
  QTreeView* tree_;
  QLabel* note_;
};

TEST_F(AnswerTreeTest, AJsonAnswerFoldsWithItsValuesAsWritten) {
  const http::Hop hop = Answer(
      "application/json; charset=utf-8",
      R"({"response":[{"uid":12345678901234567890,"first_name":"\u041f","r":1.10,"x":[true]}]})");
  Show(hop);
  ASSERT_TRUE(tree_toggle_ && tree_ && note_);
  EXPECT_TRUE(tree_->isHidden());  // the text first, as before
  tree_toggle_->click();
  ASSERT_TRUE(tree_->isVisible());
  EXPECT_TRUE(Text()->isHidden());
  QAbstractItemModel& model = *tree_->model();
  const QModelIndex top = model.index(0, 0, {});
  const QModelIndex response = model.index(0, 0, top);
  const QModelIndex user = model.index(0, 0, response);
  const QModelIndex uid = model.index(0, 0, user);
  EXPECT_EQ(model.index(0, 1, user).data().toString(), u"12345678901234567890"_s);
  EXPECT_EQ(model.index(1, 1, user).data().toString(), uR"("\u041f")"_s);
  EXPECT_EQ(model.index(2, 1, user).data().toString(), u"1.10"_s);
  EXPECT_EQ(model.index(2, 0, user).data().toString(), u"r"_s);
  EXPECT_EQ(response.siblingAtColumn(1).data().toString(), u"[1]"_s);
  EXPECT_EQ(user.siblingAtColumn(1).data().toString(), u"{4}"_s);

  // The top open at first; one row by the keyboard, then all and none.
  EXPECT_EQ(VisibleRows(), 2);
  tree_->setFocus();
  tree_->setCurrentIndex(response);
  QTest::keyClick(tree_, Qt::Key_Right);
  EXPECT_TRUE(tree_->isExpanded(response));
  EXPECT_EQ(VisibleRows(), 3);
  QTest::keyClick(tree_, Qt::Key_Left);
  EXPECT_FALSE(tree_->isExpanded(response));
  QTest::mouseClick(Button(u"answer_tree_expand_all"_s), Qt::LeftButton);
  EXPECT_EQ(VisibleRows(), 8);
  QTest::mouseClick(Button(u"answer_tree_collapse_all"_s), Qt::LeftButton);
  EXPECT_EQ(VisibleRows(), 1);

  EXPECT_EQ(Copied(uid, u"answer_tree_copy_value"_s), u"12345678901234567890"_s);
  EXPECT_EQ(Copied(model.index(1, 0, user), u"answer_tree_copy_path"_s),
            u"response[0].first_name"_s);
  EXPECT_EQ(Copied(user, u"answer_tree_copy_value"_s),
            uR"({"uid":12345678901234567890,"first_name":"\u041f","r":1.10,"x":[true]})"_s);

  // Off again: the text, coloured.
  tree_toggle_->click();
  EXPECT_TRUE(tree_->isHidden());
  EXPECT_FALSE(Text()->isHidden());
}

TEST_F(AnswerTreeTest, AnXmlAnswerWithAttributesAndItsPaths) {
  const http::Hop hop =
      Answer("text/xml",
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<response list=\"true\">"
             "<user><first_name>A</first_name></user><user><first_name>&#1055;</first_name></user>"
             "</response>");
  tree_toggle_->setChecked(true);
  Show(hop);
  QAbstractItemModel& model = *tree_->model();
  const QModelIndex root = model.index(0, 0, {});
  EXPECT_EQ(root.data().toString(), u"response"_s);
  EXPECT_EQ(model.index(0, 0, root).data().toString(), u"@list"_s);
  EXPECT_EQ(model.index(0, 1, root).data().toString(), u"\"true\""_s);
  const QModelIndex second_name = model.index(0, 0, model.index(2, 0, root));
  // All open at once: the deepest names whole, however far indented.
  QTest::mouseClick(Button(u"answer_tree_expand_all"_s), Qt::LeftButton);
  EXPECT_GE(tree_->columnWidth(0),
            3 * tree_->indentation() + tree_->fontMetrics().horizontalAdvance(u"first_name"_s));
  EXPECT_EQ(second_name.siblingAtColumn(1).data().toString(), u"&#1055;"_s);
  EXPECT_EQ(Copied(second_name, u"answer_tree_copy_path"_s), u"/response/user[2]/first_name"_s);
  EXPECT_EQ(Copied(second_name, u"answer_tree_copy_value"_s), u"&#1055;"_s);
}

TEST_F(AnswerTreeTest, UpToAMebibyteATreeAndColoursAboveItTheTextAndWhy) {
  // The most nodes a mebibyte holds: an array of one-digit numbers.
  std::string body = "[1";
  while (body.size() + 3 <= exchange::AnswerTree::kMaxTreeAnswer) body += ",1";
  body.resize(exchange::AnswerTree::kMaxTreeAnswer - 1, ' ');
  body += "]";
  const auto elements = static_cast<int>(std::count(body.begin(), body.end(), '1'));
  const http::Hop largest = Answer("application/json", body);
  const QColor number = exchange::SyntaxColour(exchange::Syntax::kNumber, Text()->palette());
  Show(largest);
  EXPECT_TRUE(Text()->Text().starts_with("[\n  1,\n"));
  EXPECT_TRUE(Painted(Text()->viewport()->grab().toImage(), number));
  tree_toggle_->setChecked(true);
  ASSERT_TRUE(tree_->isVisible());
  EXPECT_EQ(tree_->model()->rowCount(tree_->model()->index(0, 0, {})), elements);
  EXPECT_TRUE(note_->isHidden());

  body.insert(1, " ");
  const http::Hop larger = Answer("application/json", body);
  tree_toggle_->setChecked(false);
  Show(larger);
  EXPECT_TRUE(Text()->Text().starts_with("[\n  1,\n"));
  EXPECT_TRUE(Text()->Text().ends_with("\n[без цветов: ответ длиннее 1 МиБ]"));
  EXPECT_FALSE(Painted(Text()->viewport()->grab().toImage(), number));
  tree_toggle_->setChecked(true);
  EXPECT_TRUE(tree_->isHidden());
  EXPECT_FALSE(Text()->isHidden());
  EXPECT_TRUE(note_->isVisible());
  EXPECT_EQ(note_->text(),
            u"Дерево строится для ответов до 1 МиБ, а в этом 1048577 байт: он "
            u"показан текстом."_s);

  const http::Hop page = Answer("text/html", "<html><p>");
  Show(page);
  EXPECT_TRUE(tree_->isHidden());
  EXPECT_EQ(note_->text(), u"Ответ — не JSON и не XML: дерева нет, он показан текстом."_s);
}

TEST_F(AnswerTreeTest, ColoursReadOnLightAndDarkPalettes) {
  const http::Hop hop = Answer("application/json", R"({"name":"string","key":-12345,"t":false})");
  for (const QPalette& palette : {QApplication::style()->standardPalette(), DarkPalette()}) {
    const QColor base = palette.color(QPalette::Base);
    SCOPED_TRACE(base.name().toStdString());
    view_->setPalette(palette);
    Show(hop);
    std::vector<QColor> colours;
    for (const auto syntax :
         {exchange::Syntax::kName, exchange::Syntax::kString, exchange::Syntax::kNumber,
          exchange::Syntax::kLiteral, exchange::Syntax::kTag, exchange::Syntax::kAttribute}) {
      const QColor colour = exchange::SyntaxColour(syntax, Text()->palette());
      EXPECT_GE(ContrastRatio(colour, base), 4.5) << colour.name().toStdString();
      colours.push_back(colour);
    }
    // Keys, strings, numbers and literals apart from each other and from plain text.
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NE(colours[i], palette.color(QPalette::Text));
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(colours[i], colours[j]);
    }
    // And on the screen: each of them painted in the text.
    const QImage shot = Text()->viewport()->grab().toImage();
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(Painted(shot, colours[i])) << colours[i].name().toStdString();
    }
  }
  // Bases a user's theme may have, light and dark, to the far ends.
  for (const QColor& base :
       {QColor(Qt::white), QColor(0xf0, 0xf0, 0xf0), QColor(0xd0, 0xd0, 0xd0),
        QColor(0x3c, 0x3c, 0x3c), QColor(0x1e, 0x1e, 0x1e), QColor(Qt::black)}) {
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, base.lightness() < 128 ? Qt::white : Qt::black);
    for (int syntax = 0; syntax <= static_cast<int>(exchange::Syntax::kAttribute); ++syntax) {
      const QColor colour = exchange::SyntaxColour(static_cast<exchange::Syntax>(syntax), palette);
      EXPECT_GE(ContrastRatio(colour, base), 4.5)
          << base.name().toStdString() << " " << colour.name().toStdString();
    }
  }
}

}  // namespace
}  // namespace vkprobe::ui::test
