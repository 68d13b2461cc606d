// Bodies of the largest size in the exchange window on real widgets (offscreen), past the
// journal's budget: the newest answers whole in the body tab and in the HAR saved, the oldest
// body said to be dropped in both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "exchange/exchange_window.h"
#include "modal_script.h"
#include "part.h"

namespace vkprobe {
namespace {

using namespace Qt::Literals::StringLiterals;
using ui::test::ChooseFile;
using ui::test::ModalScript;
using ui::test::Part;

constexpr std::size_t kBig = http::Journal::kMaxKeptBody;

TEST(LargeBodyTest, TheLastAnswersWholeInTheWindowAndTheHarTheOldestSaidDropped) {
  http::Journal journal;
  // One body more than the budget holds, each its own letter.
  const std::size_t count = http::Journal::kBodyBudget / kBig + 1;
  for (std::size_t i = 0; i < count; ++i) {
    http::Hop hop = journal.Begin(journal.BeginCall(), "GET", "http://vk.example/");
    hop.request = "GET / HTTP/1.1\r\n\r\n";
    hop.head_size = hop.request.size();
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Content-Type", "text/plain"}}, "HTTP/1.1"}};
    hop.body = std::string(kBig, static_cast<char>('a' + i));
    hop.body_size = kBig;
    journal.End(std::move(hop));
  }
  exchange::ExchangeWindow window(journal);
  window.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Part<QTabWidget>(&window, u"tabs"_s)->setCurrentWidget(Part<QWidget>(&window, u"body_page"_s));
  QCoreApplication::processEvents();
  const std::string& shown = Part<exchange::ByteView>(&window, u"body_text"_s)->Text();
  EXPECT_EQ(shown.size(), kBig);
  EXPECT_EQ(shown.find_first_not_of(static_cast<char>('a' + count - 1)), std::string::npos);

  {
    auto& list = *Part<exchange::CallList>(&window, u"call_list"_s);
    list.setCurrentIndex(list.model()->index(0, 0));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(Part<exchange::ByteView>(&window, u"body_text"_s)->Text(),
            "[Тело ответа (" + std::to_string(kBig) +
                " байт) удалено из журнала: он хранит тела последних ответов]");

  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("vkprobe-large-body-" + std::to_string(getpid()) + ".har");
  Part<QCheckBox>(&window, u"har_with_session"_s)
      ->setChecked(true);  // nothing to mask: no need to look for it
  QString caption;
  ModalScript script;
  script.Then(ChooseFile(QString::fromStdString(path.string()), &caption));
  script.Run([&] { QTest::mouseClick(Part<QPushButton>(&window, u"save_har"_s), Qt::LeftButton); });
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Part<QPushButton>(&window, u"save_har"_s)->isEnabled(); }, 120000));
  std::string har;
  {
    std::ifstream file(path, std::ios::binary);
    har.assign(std::istreambuf_iterator<char>(file), {});
  }
  std::filesystem::remove(path);
  EXPECT_EQ(har.find(R"("_dropped": true)"), har.rfind(R"("_dropped": true)"));
  EXPECT_NE(har.find(R"("_dropped": true)"), std::string::npos);
  EXPECT_EQ(har.find(std::string(1, 'a') + 'a'), std::string::npos);  // the first body is gone
  for (std::size_t i = 1; i < count; ++i) {
    EXPECT_NE(har.find("\"" + std::string(kBig, static_cast<char>('a' + i)) + "\""),
              std::string::npos)
        << i;
  }
}

}  // namespace
}  // namespace vkprobe
