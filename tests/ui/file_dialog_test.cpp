// The save dialog on real widgets: it offers the suggested name in the last directory the user
// chose, returns the path, and speaks Russian in every text it shows, the list of files
// included (no "Folder", no "bytes").
#include "ui/file_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "modal_script.h"

namespace vkprobe::ui {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::ModalScript;

// Every text the dialog shows: labels, buttons, boxes, fields, the views' headers and cells
// with their tips.
QStringList TextsOf(QWidget& dialog) {
  QStringList texts = {dialog.windowTitle()};
  for (QWidget* widget : dialog.findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    texts << widget->toolTip();
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
      for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
      const QAbstractItemModel& model = *view->model();
      for (int c = 0; c < model.columnCount(view->rootIndex()); ++c) {
        texts << model.headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model.rowCount(view->rootIndex()); ++r) {
          const QModelIndex cell = model.index(r, c, view->rootIndex());
          texts << cell.data().toString() << cell.data(Qt::ToolTipRole).toString();
        }
      }
    }
  }
  return texts;
}

TEST(FileDialogTest, TimedNamesTellTheSecond) {
  const QDateTime at(QDate(2027, 1, 1), QTime(6, 5, 9));
  EXPECT_EQ(TimedName(at, u".har"_s), u"vkprobe-20270101-060509.har"_s);
  EXPECT_EQ(TimedName(at.addSecs(1), u""_s), u"vkprobe-20270101-060510"_s);
}

TEST(FileDialogTest, TheSaveDialogOffersTheNameInRussian) {
  QTemporaryDir directory;
  ASSERT_TRUE(directory.isValid());
  QDir(directory.path()).mkdir(u"папка"_s);
  // Large enough for Qt to write its size in "KiB".
  std::ofstream(QDir(directory.path()).filePath(u"old.har"_s).toStdString())
      << std::string(3000, ' ');

  // The first dialog chooses the directory by its path, the second is offered it.
  QWidget parent;
  parent.show();
  QStringList texts;
  QString offered, offered_again;
  ModalScript script;
  script.Then([&](QWidget* dialog) {
    auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
    ASSERT_NE(name, nullptr);
    offered = name->text();
    name->setText(QDir(directory.path()).filePath(u"first.har"_s));
    QTest::keyClick(name, Qt::Key_Return);
  });
  script.Then([&](QWidget* dialog) {
    auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
    ASSERT_NE(name, nullptr);
    offered_again = name->text();
    auto* list = dialog->findChild<QAbstractItemView*>(u"treeView"_s);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 300 && list->model()->rowCount(list->rootIndex()) < 2; ++i)
      QTest::qWait(10);
    texts = TextsOf(*dialog);
    QTest::keyClick(name, Qt::Key_Return);
  });
  std::optional<std::string> first, second;
  script.Run([&] {
    first = SaveFileName(&parent, u"Сохранить как HAR"_s, u"vkprobe-20270101-060509.har"_s);
    second = SaveFileName(&parent, u"Сохранить как HAR"_s, u"vkprobe-20270101-060510.har"_s);
  });
  EXPECT_EQ(script.Unused(), 0u);
  EXPECT_EQ(offered, u"vkprobe-20270101-060509.har"_s);
  EXPECT_EQ(offered_again, u"vkprobe-20270101-060510.har"_s);
  EXPECT_EQ(first, QDir(directory.path()).filePath(u"first.har"_s).toStdString());
  EXPECT_EQ(second,
            QDir(directory.path()).filePath(u"vkprobe-20270101-060510.har"_s).toStdString());

  // No Latin word but in the files' names, paths and the caption's "HAR".
  const QRegularExpression latin(u"[A-Za-z]{2,}"_s);
  EXPECT_TRUE(texts.contains(u"папка"_s));
  EXPECT_TRUE(texts.contains(u"Папка"_s));
  EXPECT_TRUE(texts.contains(QLocale(QLocale::Russian).toString(3000) + u" Б"_s))
      << texts.join(u'|').toStdString();
  for (QString text : texts) {
    // Paths and the user's name, where the dialog names the home directory.
    if (text.startsWith(u'/') || text == QDir::home().dirName()) continue;
    text.remove(u"HAR"_s)
        .remove(directory.path())
        .remove(u"vkprobe-20270101-060510.har"_s)
        .remove(u"old.har"_s);
    text.remove(u"first.har"_s).remove(u"(*)"_s);
    EXPECT_FALSE(latin.match(text).hasMatch()) << text.toStdString();
  }
}

}  // namespace
}  // namespace vkprobe::ui
