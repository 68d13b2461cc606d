// ListBox1 where the toolkit's list view and a native list box differ: the blank part below the
// last item, and items wider than the box.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "forms.h"
#include "main/Unit1.h"
#include "modal_script.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class ListBoxTest : public ::testing::Test {
 protected:
  QPoint BelowTheLastItem() const {
    const QRect last = list_->visualItemRect(list_->item(list_->count() - 1));
    return {last.center().x(), last.bottom() + 20};
  }

  Forms forms_{OfflineSettings()};
  ListBox* list_ = forms_.Main().ListBox1;
};

TEST_F(ListBoxTest, AClickBelowTheItemsKeepsTheSelection) {
  list_->Add("a=1");
  list_->Add("b=2");
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {},
                    list_->visualItemRect(list_->item(1)).center());
  ASSERT_EQ(list_->ItemIndex(), 1);
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, BelowTheLastItem());
  EXPECT_EQ(list_->ItemIndex(), 1);
}

TEST_F(ListBoxTest, ADoubleClickBelowTheItemsEditsTheSelectedOne) {
  list_->Add("a=1");
  list_->Add("b=2");
  list_->setCurrentRow(0);
  QString preset;
  ModalScript script;
  script.Then([&](QWidget* dialog) {
    QLineEdit* field = Field(dialog);
    if (field == nullptr) {
      dialog->close();
      FAIL() << "not the input dialog";
    }
    preset = field->text();
    Type(field, u"x=9"_s);
    QTest::keyClick(field, Qt::Key_Return);
  });
  // As a person double-clicks: a click first, then the second press.
  script.Run([&] {
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, BelowTheLastItem());
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, BelowTheLastItem());
  });
  EXPECT_EQ(preset, u"a=1"_s);
  EXPECT_EQ(list_->Items(), (std::vector<std::string>{"x=9", "b=2"}));
  EXPECT_EQ(list_->ItemIndex(), 0);
}

// Whatever the first item is, a long one is cut at the right edge: no ellipsis, no scroll bar.
TEST_F(ListBoxTest, ALongItemIsCutAtTheRightEdgeWhateverComesFirst) {
  const std::string long_item(80, 'W');
  const auto look = [&](const std::string& first) {
    list_->clear();
    list_->Add(first);
    list_->Add(long_item);
    list_->setCurrentRow(-1);
    QTest::qWait(0);
    EXPECT_EQ(list_->horizontalScrollBar()->maximum(), 0) << first;
    EXPECT_FALSE(list_->horizontalScrollBar()->isVisible()) << first;
    const QRect row = list_->visualItemRect(list_->item(1));
    EXPECT_GE(row.right(), list_->viewport()->width() - 1) << first;
    return list_->viewport()->grab(row.intersected(list_->viewport()->rect())).toImage();
  };
  const QImage after_short = look("a=1");
  const QImage after_long = look(std::string(80, 'M'));
  EXPECT_EQ(after_short, after_long);

  // The ellipsis would end the row in blank space; the cut W reaches the edge.
  const int right = after_short.width() - 1;
  bool ink_at_edge = false;
  for (int y = 0; y < after_short.height(); ++y) {
    ink_at_edge |= after_short.pixel(right, y) != after_short.pixel(right, 0);
  }
  EXPECT_TRUE(ink_at_edge);
}

}  // namespace
}  // namespace vkprobe::ui::test
