// No two mnemonics that a window shows at once share a key of the us and ru layouts, where U/Г,
// H/Р and C/С are one key each: walked over the exchange window tab by tab, with and without
// its find bar, the main window and the dialogs, as the user sees them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <map>

#include "exchange/exchange_window.h"
#include "forms.h"
#include "modal_script.h"
#include "ui/captcha_dialog.h"
#include "ui/input_dialog.h"
#include "ui/layout_twin.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The key of the text's mnemonic, by the character it gives in the us layout; 0 for none.
QChar KeyOf(const QString& text) {
  const QKeySequence mnemonic = QKeySequence::mnemonic(text);
  if (mnemonic.isEmpty()) return {};
  const QChar character(mnemonic[0].key());
  const QChar twin = LayoutTwin(character);
  return !twin.isNull() && twin.unicode() < 0x80 ? twin : character;
}

// The texts of `window`'s shown mnemonics that share a key with another, by key.
QStringList Colliding(QWidget& window) {
  std::multimap<char16_t, QString> texts;
  auto add = [&](const QString& text) {
    if (const QChar key = KeyOf(text); !key.isNull()) texts.emplace(key.unicode(), text);
  };
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) add(label->text());
    if (auto* box = qobject_cast<QGroupBox*>(widget)) add(box->title());
    if (auto* bar = qobject_cast<QTabBar*>(widget)) {
      for (int i = 0; i < bar->count(); ++i) add(bar->tabText(i));
    }
  }
  QStringList colliding;
  for (auto entry = texts.begin(); entry != texts.end(); ++entry) {
    if (texts.count(entry->first) > 1) colliding << entry->second;
  }
  return colliding;
}

TEST(MnemonicsTest, NoTwoShownAtOnceShareAKey) {
  Forms forms(OfflineSettings());
  TForm1& main = forms.Main();
  EXPECT_EQ(Colliding(main), QStringList());

  main.ShowExchange();
  exchange::ExchangeWindow& window = main.Exchange();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* tabs = window.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  for (const bool find_bar : {false, true}) {
    if (find_bar) QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    for (int tab = 0; tab < tabs->count(); ++tab) {
      SCOPED_TRACE(tabs->tabText(tab).toStdString() + (find_bar ? ", find bar open" : ""));
      tabs->setCurrentIndex(tab);
      EXPECT_EQ(Colliding(window), QStringList());
    }
  }

  ModalScript script;
  for (int dialog = 0; dialog < 2; ++dialog) {
    script.Then([](QWidget* shown) {
      EXPECT_EQ(Colliding(*shown), QStringList()) << shown->windowTitle().toStdString();
      QTest::keyClick(shown, Qt::Key_Escape);
    });
  }
  script.Run([] {
    InputBox(u"Добавление параметра"_s, u"Параметр"_s, {});
    CaptchaBox({"", "нет картинки"});
  });
  EXPECT_EQ(script.Unused(), 0u);
}

}  // namespace
}  // namespace vkprobe::ui::test
