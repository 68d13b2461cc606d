// The journal kept between runs, on the program's windows as start-up makes them: off by
// default, turned on and off by its box in the exchange window, written after each change and
// emptied by "Очистить"; read back at the next start as hops of the runs before; and a damaged
// file said once, put aside and started afresh.
#include "exchange/history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "exchange/call_list.h"
#include "forms.h"
#include "http/history_file.h"
#include "modal_script.h"
#include "part.h"
#include "request/session_mask.h"

namespace vkprobe {
namespace {

using namespace Qt::Literals::StringLiterals;
using ui::test::AcceptMessageBox;
using ui::test::Forms;
using ui::test::ModalScript;
using ui::test::Part;

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class HistoryTest : public ::testing::Test {
 protected:
  // The program keeps its history below $XDG_STATE_HOME, by default in the user's home: here
  // in a directory of the test's own, so that no test reads or writes the user's history.
  HistoryTest() { setenv("XDG_STATE_HOME", directory_.c_str(), 1); }
  ~HistoryTest() override {
    if (before_) {
      setenv("XDG_STATE_HOME", before_->c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    std::filesystem::remove_all(directory_);
  }

  // A page read of the journal's, with the session cookie.
  static void AddHop(http::Journal& journal, const std::string& body) {
    http::Hop hop = journal.Begin(journal.BeginCall(), "GET", "http://vk.example/");
    hop.request = "GET / HTTP/1.1\r\nCookie: remixsid=" + kSid + "\r\n\r\n";
    hop.head_size = hop.request.size();
    hop.request_headers = {{"Cookie", "remixsid=" + kSid}};
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {}, "HTTP/1.1"}};
    hop.body = body;
    hop.body_size = body.size();
    journal.End(std::move(hop));
  }

  static std::size_t HopsKept(const std::string& path) {
    return http::ReadHistory(path).hops.size();
  }

  static QCheckBox* Box(TForm1& form) {
    return form.Exchange().findChild<QCheckBox*>(u"keep_history"_s);
  }

  static inline const std::string kSid = std::string(61, 's');
  // The test program's own, which the tests after this one use again.
  const std::optional<std::string> before_ =
      std::getenv("XDG_STATE_HOME") ? std::optional<std::string>(std::getenv("XDG_STATE_HOME"))
                                    : std::nullopt;
  std::filesystem::path directory_ = std::filesystem::temp_directory_path() /
                                     ("vkprobe-history-window-test-" + std::to_string(getpid()));
  std::string path_ = (directory_ / "vkprobe/journal.har").string();
};

TEST_F(HistoryTest, OffByDefaultThenKeptAfterEachChangeUntilTurnedOff) {
  EXPECT_EQ(exchange::UserHistoryPath(), path_);
  Forms forms(ui::test::OfflineSettings());
  TForm1& form = forms.Main();
  http::Journal& journal = form.IdHTTP1.Journal();
  QCheckBox* box = Box(form);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), u"Сохранять журнал между запусками"_s);
  EXPECT_FALSE(box->isChecked());
  AddHop(journal, "one");
  QCoreApplication::processEvents();
  EXPECT_FALSE(std::filesystem::exists(directory_ / "vkprobe"));

  form.Exchange().Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form.Exchange()));
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(box->isChecked());
  struct stat status {};
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(HopsKept(path_), 1u);
  EXPECT_EQ(Read(path_).find(kSid), std::string::npos);

  AddHop(journal, "two");
  AddHop(journal, "three");
  QCoreApplication::processEvents();
  EXPECT_EQ(HopsKept(path_), 3u);
  QTest::mouseClick(Part<QPushButton>(&form.Exchange(), u"clear_journal"_s), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(http::HistoryKept(path_));
  EXPECT_EQ(HopsKept(path_), 0u);

  AddHop(journal, "four");
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(http::HistoryKept(path_));
  AddHop(journal, "five");
  QCoreApplication::processEvents();
  EXPECT_FALSE(http::HistoryKept(path_));
}

TEST_F(HistoryTest, ReadBackAtTheNextStartAsHopsOfTheRunsBefore) {
  {
    Forms forms(ui::test::OfflineSettings());
    forms.Main().Exchange().Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&forms.Main().Exchange()));
    QTest::mouseClick(Box(forms.Main()), Qt::LeftButton);
    ASSERT_TRUE(Box(forms.Main())->isChecked());
    AddHop(forms.Main().IdHTTP1.Journal(), "from before");
    // Ends before the write waited for the event loop: the last change is written as it goes.
  }
  Forms forms(ui::test::OfflineSettings());
  TForm1& form = forms.Main();
  const std::deque<http::Hop>& hops = form.IdHTTP1.Journal().Hops();
  ASSERT_EQ(hops.size(), 1u);
  EXPECT_EQ(hops[0].body, "from before");
  EXPECT_EQ(hops[0].origin, http::kHistoryOrigin);
  EXPECT_TRUE(Box(form)->isChecked());
  exchange::ExchangeWindow& window = form.Exchange();
  window.Open();
  const QAbstractItemModel& rows = *Part<exchange::CallList>(&window, u"call_list"_s)->model();
  ASSERT_EQ(rows.rowCount(), 1);
  EXPECT_TRUE(rows.index(0, exchange::kTime).data().toString().endsWith(u" (импорт)"_s));
  EXPECT_EQ(window.windowTitle(), u"Обмен с сервером — из журнала прошлых запусков"_s);
  // A new call goes after them, and into the file with them.
  AddHop(form.IdHTTP1.Journal(), "now");
  QCoreApplication::processEvents();
  EXPECT_EQ(HopsKept(path_), 2u);
}

TEST_F(HistoryTest, ADamagedFileIsSaidOncePutAsideAndStartedAfresh) {
  std::filesystem::create_directories(directory_ / "vkprobe");
  std::ofstream(path_) << "not a log";
  QString text;
  ModalScript script;
  script.Then(AcceptMessageBox(&text));
  std::unique_ptr<Forms> forms;
  script.Run([&] {
    forms = std::make_unique<Forms>(ui::test::OfflineSettings());
    QTest::qWait(50);
  });
  EXPECT_EQ(script.Unused(), 0u);
  EXPECT_EQ(text, QString::fromStdString("Журнал прошлых запусков не прочитан (Файл " + path_ +
                                         " не открыт как HAR: это не JSON (ошибка у байта 2)); "
                                         "файл отложен в " +
                                         path_ + ".damaged, журнал начат пустым."));
  EXPECT_TRUE(forms->Main().IdHTTP1.Journal().Hops().empty());
  EXPECT_EQ(Read(path_ + ".damaged"), "not a log");
  EXPECT_TRUE(http::HistoryKept(path_));
  EXPECT_EQ(HopsKept(path_), 0u);
  forms.reset();

  // The next start reads the fresh file and says nothing.
  ModalScript quiet;
  quiet.Run([&] {
    forms = std::make_unique<Forms>(ui::test::OfflineSettings());
    QTest::qWait(50);
  });
  EXPECT_EQ(quiet.Extra(), 0);
}

}  // namespace
}  // namespace vkprobe
