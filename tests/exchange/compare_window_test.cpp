// "Сравнить…" on real widgets: the exchange window opens the comparison with the selected call
// and the one before it, shows the differences of the lines, the digest input (the secret
// masked, never shown) and the answers token by token, and follows another choice; a call the
// journal dropped meanwhile says so.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "exchange/byte_view.h"
#include "exchange/exchange_window.h"
#include "request/sign.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr char kSecret[] = "T3stS3cr3t";  // made up for this test

class CompareWindowTest : public ::testing::Test {
 protected:
  // A signed API post answered with `body`, or a GET of the home page when `lines` is empty.
  std::uint64_t Call(const std::vector<std::string>& lines, std::string body) {
    const std::uint64_t call = journal_.BeginCall();
    http::Hop hop = journal_.Begin(call, lines.empty() ? "GET" : "POST", "http://h/api.php");
    hop.request = hop.method + " /api.php HTTP/1.1\r\n\r\n";
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", "application/json"}}}};
    hop.body = std::move(body);
    hop.body_size = hop.body.size();
    if (!lines.empty()) {
      request::Signature signature = request::SignCall("SID", "42", lines, "270415", kSecret);
      hop.form_lines = signature.SignedLines();
      window_.SignedCall(call, std::move(signature));
    }
    journal_.End(std::move(hop));
    return call;
  }

  QWidget* Compare() { return window_.findChild<QWidget*>(u"compare_window"_s); }
  std::string Text(const char* name) {
    return Compare()->findChild<exchange::ByteView*>(QLatin1String(name))->Text();
  }
  QStringList TabTexts() {
    QStringList texts;
    auto* tabs = Compare()->findChild<QTabWidget*>();
    for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    return texts;
  }

  http::Journal journal_;
  exchange::ExchangeWindow window_{journal_};
};

TEST_F(CompareWindowTest, TheSelectedCallAndTheOneBefore) {
  Call({}, "<html>");
  Call({"method=getProfiles", "uids=1"}, R"({"response":[{"uid":1,"first_name":"A"}]})");
  Call({"method=getProfiles", "uids=2"}, R"({"response":[{"uid":2,"first_name":"A"}]})");
  window_.Open();
  QCoreApplication::processEvents();
  auto* button = window_.findChild<QPushButton*>(u"compare"_s);
  ASSERT_TRUE(button);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(Compare());
  EXPECT_TRUE(Compare()->isVisible());
  auto* first = Compare()->findChild<QComboBox*>(u"compare_first"_s);
  auto* second = Compare()->findChild<QComboBox*>(u"compare_second"_s);
  ASSERT_EQ(first->count(), 3);
  EXPECT_EQ(first->currentIndex(), 1);  // the newest call is selected
  EXPECT_EQ(second->currentIndex(), 2);
  EXPECT_EQ(second->currentText(), u"№ 3 · POST getProfiles · 200"_s);

  const request::Signature one =
      request::SignCall("SID", "42", {"method=getProfiles", "uids=1"}, "270415", kSecret);
  const request::Signature two =
      request::SignCall("SID", "42", {"method=getProfiles", "uids=2"}, "270415", kSecret);
  EXPECT_EQ(Text("compare_lines"),
            "  api_id=270415\n  method=getProfiles\n  sid=SID\n"
            "- uids=1\n- sig=" +
                one.sig + "\n+ uids=2\n+ sig=" + two.sig + "\n");
  const std::string digest = Text("compare_digest_input");
  EXPECT_NE(digest.find("  секрет: " + std::string(request::kMaskedSecret)), std::string::npos);
  EXPECT_NE(digest.find("- строка 4: uids=1\n+ строка 4: uids=2\n"), std::string::npos);
  EXPECT_EQ(digest.find(kSecret), std::string::npos);
  EXPECT_EQ(Text("compare_answer"),
            "  … одинаковых: 2\n    [\n      {\n        \"uid\":\n-       1\n+       2\n"
            "        \"first_name\":\n        \"A\"\n      }\n  … одинаковых: 2\n");
  EXPECT_EQ(TabTexts(), (QStringList{u"&Строки запроса · изменений: 4"_s,
                                     u"Вход &MD5 · изменений: 4"_s, u"&Ответ · изменений: 2"_s}));

  // Another choice: the home page has no signature and no JSON.
  first->setCurrentIndex(0);
  EXPECT_TRUE(Text("compare_digest_input").starts_with("[не запрос к API: подписи нет]\n"));
  EXPECT_TRUE(
      Text("compare_answer").starts_with("[ответ не JSON и не XML: сравниваются его строки]\n"));

  // Gone from the journal, yet still chosen.
  journal_.Clear();
  second->setCurrentIndex(1);
  EXPECT_EQ(Text("compare_answer"), "[вызова уже нет в журнале]\n");

  // Esc in the comparison closes it alone, not the exchange window behind it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Compare(); }));
  QTest::keyClick(Compare(), Qt::Key_Escape);
  EXPECT_FALSE(Compare()->isVisible());
  EXPECT_TRUE(window_.isVisible());
}

}  // namespace
}  // namespace vkprobe::ui::test
