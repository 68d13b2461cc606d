// What a screen reader hears: every control of the main window and of the dialogs has a name,
// read through the same accessibility interface the reader's bridge asks.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <vector>

#include "error.h"
#include "forms.h"
#include "modal_script.h"
#include "ui/error_box.h"
#include "ui/input_dialog.h"
#include "ui/message_dialog.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

QString Name(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->text(QAccessible::Name) : u"<none>"_s;
}

using Pairs = std::vector<std::pair<QString, QString>>;

// The kind and the name of each widget shown in `dialog`.
Pairs Names(QWidget* dialog) {
  Pairs names;
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    if (widget->isVisible()) names.emplace_back(widget->metaObject()->className(), Name(widget));
  }
  return names;
}

class AccessibilityTest : public ::testing::Test {
 protected:
  // As with a screen reader running: the toolkit then asks for a widget's interface as soon
  // as the widget is made, and keeps that interface for the widget's life.
  AccessibilityTest() { QAccessible::setActive(true); }
  ~AccessibilityTest() override { QAccessible::setActive(false); }
};

TEST_F(AccessibilityTest, EveryControlOfTheMainWindowIsNamed) {
  Forms forms(OfflineSettings());
  TForm1& form = forms.Main();
  const std::pair<QWidget*, QString> rows[] = {
      {form.Label1, u"user_id:\nsid:"_s},
      {form.Label2, u"Вход не выполнен.\nВход не выполнен."_s},
      {form.Label3, u"Список параметров запроса:"_s},
      {form.Label4, u"Ответ от вк:"_s},
      {form.Label5, u"api_id, sig, sid  - подставляются автоматически"_s},
      {form.Button1, u"Логин вконтакте"_s},
      {form.ListBox1, u"Список параметров запроса"_s},
      {form.Memo1, u"Ответ от вк"_s},
      {form.Button2, u"Послать запрос"_s},
      {form.Button3, u"Добавить"_s},
      {form.Button4, u"Удалить"_s},
  };
  for (const auto& [widget, name] : rows) EXPECT_EQ(Name(widget), name);
  EXPECT_EQ(form.Label3->buddy(), form.ListBox1);
  EXPECT_EQ(form.Label4->buddy(), form.Memo1);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form.Label1)->role(), QAccessible::StaticText);

  // A label's name follows its text, "&" and all.
  form.Label2->setText(u"12345\nab&cd"_s);
  EXPECT_EQ(Name(form.Label2), u"12345\nab&cd"_s);
}

TEST_F(AccessibilityTest, EveryControlOfTheDialogsIsNamed) {
  Pairs input;
  Pairs message;
  Pairs error;
  ModalScript script;
  script.Then([&](QWidget* dialog) {
    input = Names(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  script.Then([&](QWidget* dialog) {
    message = Names(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  script.Then([&](QWidget* dialog) {
    error = Names(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  script.Run([] {
    InputBox(u"Добавление параметра"_s, u"Параметр"_s, "a=1");
    ShowMessage("api_id=1\r\nsid=&&x\rv=1");
    ShowErrorBox("Socket Error # 10061\r\nConnection refused: a=1&b=2");
  });
  EXPECT_EQ(script.Unused(), 0u);
  EXPECT_EQ(input, (Pairs{{u"QLabel"_s, u"Параметр"_s},
                          {u"QLineEdit"_s, u"Параметр"_s},  // by the prompt, its buddy
                          {u"QPushButton"_s, u"OK"_s},
                          {u"QPushButton"_s, u"Cancel"_s}}));
  // The text as shown: one LF per line break, "&&" as one "&".
  EXPECT_EQ(message,
            (Pairs{{u"QPushButton"_s, u"OK"_s}, {u"QLabel"_s, u"api_id=1\nsid=&x\nv=1"_s}}));
  // The button box only holds the button.
  EXPECT_EQ(error, (Pairs{{u"QLabel"_s, u"Ошибка"_s},
                          {u"QLabel"_s, u"Socket Error # 10061\nConnection refused: a=1&b=2."_s},
                          {u"QDialogButtonBox"_s, u""_s},
                          {u"QPushButton"_s, u"OK"_s}}));
}

}  // namespace
}  // namespace vkprobe::ui::test
