// Mnemonics from the keyboard on an X server with the layouts us and ru (setxkbmap -layout
// us,ru): xdotool presses each key with Alt once by its us character and once by its ru one,
// which it types in the ru group, and the exchange window does what the mnemonic says either way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "exchange/exchange_window.h"
#include "forms.h"
#include "scripted_peer.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

bool Soon(const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(10);
  return done();
}

TEST(MnemonicLayoutsTest, EachMnemonicAnswersItsKeyInTheUsAndTheRuGroup) {
  vkprobe::test::ScriptedPeer peer;
  Forms forms({"270415", "Xc5Vb7Nm3Q", peer.Url(""), peer.Url("/api.php")});
  TForm1& main = forms.Main();
  peer.Script(vkprobe::test::OkAnswer("<script>var vk = {id: 42, lang: 0};</script>"));
  main.ReadUserId();
  main.ShowExchange();
  exchange::ExchangeWindow& window = main.Exchange();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* tabs = window.findChild<QTabWidget*>();
  auto* filter = window.findChild<QComboBox*>();
  ASSERT_TRUE(tabs && filter);
  QCheckBox* wrap = nullptr;
  for (auto* box : tabs->widget(0)->findChildren<QCheckBox*>()) {
    if (box->text() == u"Переносит&ь строки"_s) wrap = box;
  }
  ASSERT_NE(wrap, nullptr);

  const struct {
    const char *us, *ru;
    std::function<bool()> done;
    std::function<void()> before;
  } keys[] = {
      {"a", "Cyrillic_ef", [&] { return filter->hasFocus(); }, [&] { tabs->setFocus(); }},
      {"u", "Cyrillic_ghe",
       [&] {
         return QGuiApplication::clipboard()->text() == QString::fromStdString(peer.Url("/"));
       },
       [] { QGuiApplication::clipboard()->setText(u"-"_s); }},
      {"n", "Cyrillic_te", [&] { return tabs->currentIndex() == 2; },
       [&] { tabs->setCurrentIndex(1); }},
      {"o", "Cyrillic_shcha", [&] { return tabs->currentIndex() == 3; },
       [&] { tabs->setCurrentIndex(1); }},
      {"p", "Cyrillic_ze", [&] { return tabs->currentIndex() == 0; },
       [&] { tabs->setCurrentIndex(1); }},
      {"m", "Cyrillic_softsign", [&] { return wrap->isChecked(); },
       [&] {
         tabs->setCurrentIndex(0);
         wrap->setChecked(false);
       }},
  };
  for (const auto& key : keys) {
    for (const char* name : {key.us, key.ru}) {
      SCOPED_TRACE(name);
      key.before();
      QCoreApplication::processEvents();
      ASSERT_FALSE(key.done());
      EXPECT_EQ(QProcess::execute(u"xdotool"_s, {u"key"_s, u"alt+"_s + QString::fromLatin1(name)}),
                0);
      EXPECT_TRUE(Soon(key.done));
    }
  }
}

}  // namespace
}  // namespace vkprobe::ui::test
