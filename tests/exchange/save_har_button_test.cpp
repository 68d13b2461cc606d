// "Сохранить как HAR…" on real widgets: disabled, saying why, while the journal is empty (at
// first and after "Очистить"), enabled by the first hop, and its dialog offers a name that
// tells the save's time.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "forms.h"
#include "modal_script.h"
#include "scripted_peer.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

QPushButton* ButtonOf(QWidget& window, const QString& text) {
  for (auto* button : window.findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

TEST(SaveHarButtonTest, AnEmptyJournalCannotBeSavedAndTheDialogOffersATimedName) {
  vkprobe::test::ScriptedPeer peer;
  Forms forms({"270415", "Rt6Yu8Io0P", peer.Url(""), peer.Url("/api.php")});
  TForm1& main = forms.Main();
  main.ShowExchange();
  QWidget& window = main.Exchange();
  QPushButton* save = ButtonOf(window, u"Сохранить как &HAR…"_s);
  QPushButton* clear = ButtonOf(window, u"&Очистить"_s);
  ASSERT_TRUE(save && clear);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(save->toolTip(), u"Журнал пуст: сохранять нечего"_s);

  peer.Script(vkprobe::test::OkAnswer("<script>var vk = {id: 42, lang: 0};</script>"));
  main.ReadUserId();
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(save->toolTip(), QString());

  QString offered;
  ModalScript script;
  script.Then([&](QWidget* dialog) {
    if (auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)) offered = name->text();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  script.Run([&] { QTest::mouseClick(save, Qt::LeftButton); });
  EXPECT_EQ(script.Unused(), 0u);
  EXPECT_TRUE(
      QRegularExpression(u"^vkprobe-20\\d\\d[01]\\d[0-3]\\d-[0-2]\\d[0-5]\\d[0-5]\\d\\.har$"_s)
          .match(offered)
          .hasMatch())
      << offered.toStdString();

  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(save->toolTip(), u"Журнал пуст: сохранять нечего"_s);
}

}  // namespace
}  // namespace vkprobe::ui::test
