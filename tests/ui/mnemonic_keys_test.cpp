// Mnemonics answer the same key in the us and the ru layout, on real widgets: each mnemonic of
// a small window pressed as the key's character of either layout does what the mnemonic does,
// and a press that no mnemonic takes in either layout reaches the focused widget unchanged.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "ui/layout_twin.h"

namespace vkprobe::ui {
namespace {

using namespace Qt::Literals::StringLiterals;

// Key by key from the two layouts' charts, read off a keyboard rather than the code's table.
TEST(LayoutTwinTest, EachKeyOfTheLetterRowsGivesItsTwinAndBack) {
  const struct {
    char16_t us, ru;
  } keys[] = {{u'U', u'Г'}, {u'H', u'Р'}, {u'C', u'С'}, {u'A', u'Ф'}, {u'Q', u'Й'},
              {u'M', u'Ь'}, {u'[', u'Х'}, {u']', u'Ъ'}, {u';', u'Ж'}, {u'\'', u'Э'},
              {u',', u'Б'}, {u'.', u'Ю'}, {u'`', u'Ё'}, {u'P', u'З'}, {u'Z', u'Я'}};
  for (const auto& key : keys) {
    EXPECT_EQ(LayoutTwin(key.us), QChar(key.ru)) << char(key.us);
    EXPECT_EQ(LayoutTwin(key.ru), QChar(key.us)) << char(key.us);
  }
  for (char16_t other : {u'1', u'/', u'u', u'г', u' ', u'É', u'Ї'}) {
    EXPECT_TRUE(LayoutTwin(other).isNull()) << int(other);
  }
}

class MnemonicKeysTest : public ::testing::Test {
 protected:
  MnemonicKeysTest() {
    auto* layout = new QVBoxLayout(&window_);
    auto* label = new QLabel(u"&Фильтр:"_s);
    label->setBuddy(field_);
    for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(field_),
                            static_cast<QWidget*>(copy_url_), static_cast<QWidget*>(clear_),
                            static_cast<QWidget*>(with_session_), static_cast<QWidget*>(tabs_)}) {
      layout->addWidget(widget);
    }
    tabs_->addTab(new QWidget, u"&Тело"_s);
    tabs_->addTab(new QWidget, u"C&ookies"_s);
    connect_counts();
    window_.show();
    window_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  void connect_counts() {
    QObject::connect(copy_url_, &QPushButton::clicked, [this] { ++copied_; });
    QObject::connect(clear_, &QPushButton::clicked, [this] { ++cleared_; });
  }

  // The press of a key with Alt at the focused widget, as the keyboard sends it.
  static void AltKey(int key) {
    const QChar character(key);
    QTest::sendKeyEvent(QTest::Click, static_cast<QWidget*>(nullptr), static_cast<Qt::Key>(key),
                        QString(character.toLower()), Qt::AltModifier);
  }

  // A button answers its mnemonic with an animated click, which ends on a timer.
  static bool Soon(const std::function<bool()>& done) {
    for (int i = 0; i < 100 && !done(); ++i) QTest::qWait(10);
    return done();
  }

  QWidget window_;
  QLineEdit* field_ = new QLineEdit;
  QPushButton* copy_url_ = new QPushButton(u"Копировать &URL"_s);
  QPushButton* clear_ = new QPushButton(u"&Очистить"_s);
  QCheckBox* with_session_ = new QCheckBox(u"вк&лючая сессию"_s);
  QTabWidget* tabs_ = new QTabWidget;
  int copied_ = 0;
  int cleared_ = 0;
};

TEST_F(MnemonicKeysTest, EachMnemonicAnswersItsKeyInBothLayouts) {
  for (const bool russian : {false, true}) {
    SCOPED_TRACE(russian ? "ru" : "us");
    auto key = [russian](char16_t us, char16_t ru) { return russian ? ru : us; };
    copy_url_->setFocus();
    AltKey(key(u'A', u'Ф'));
    EXPECT_TRUE(field_->hasFocus());

    const int copied = copied_;
    AltKey(key(u'U', u'Г'));
    EXPECT_TRUE(Soon([&] { return copied_ == copied + 1; }));
    const int cleared = cleared_;
    AltKey(key(u'J', u'О'));
    EXPECT_TRUE(Soon([&] { return cleared_ == cleared + 1; }));

    const bool checked = with_session_->isChecked();
    AltKey(key(u'K', u'Л'));
    EXPECT_TRUE(Soon([&] { return with_session_->isChecked() != checked; }));

    AltKey(key(u'O', u'Щ'));
    EXPECT_EQ(tabs_->currentIndex(), 1);
    AltKey(key(u'N', u'Т'));
    EXPECT_EQ(tabs_->currentIndex(), 0);
  }
  EXPECT_EQ(copied_, 2);
  EXPECT_EQ(cleared_, 2);
}

TEST_F(MnemonicKeysTest, APressNoMnemonicTakesReachesTheFocusedWidgetAsItWas) {
  field_->setFocus();
  QList<int> keys;
  struct Spy : QObject {
    QList<int>* keys;
    bool eventFilter(QObject*, QEvent* event) override {
      const auto* press = static_cast<QKeyEvent*>(event);
      if (event->type() == QEvent::KeyPress && press->key() < Qt::Key_Escape) {
        keys->append(press->key());
      }
      return false;
    }
  } spy;
  spy.keys = &keys;
  field_->installEventFilter(&spy);
  // Й/Q and Я/Z are no mnemonic here; with Shift or Control no key is one.
  AltKey(u'Q');
  AltKey(u'Я');
  QTest::keyClick(field_, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier);
  QTest::keyClick(field_, Qt::Key_U, Qt::ControlModifier);
  QTest::sendKeyEvent(QTest::Click, field_, static_cast<Qt::Key>(u'Ф'), u"ф"_s, Qt::NoModifier);
  QTest::keyClick(field_, Qt::Key_A);
  EXPECT_EQ(keys, (QList<int>{u'Q', u'Я', Qt::Key_A, Qt::Key_U, u'Ф', Qt::Key_A}));
  // Neither twin, Й nor Z, arrived as typed text.
  EXPECT_FALSE(field_->text().contains(u'й') || field_->text().contains(u'z'))
      << field_->text().toStdString();
  EXPECT_EQ(copied_, 0);
}

}  // namespace
}  // namespace vkprobe::ui
