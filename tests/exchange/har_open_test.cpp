// A HAR log opened in the exchange window on real widgets (offscreen): by its button and by a
// drop, its calls listed and marked as imported, shown with where they came from, never
// signed, and saved again to the same bytes; a drag of anything else is refused.
#include "exchange/har_open.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "error_of.h"
#include "exchange/call_list.h"
#include "exchange/exchange_window.h"
#include "http/har_file.h"
#include "http/http_client.h"
#include "modal_script.h"
#include "part.h"
#include "request/session_mask.h"
#include "scripted_peer.h"

namespace vkprobe {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using exchange::ExchangeWindow;
using ui::test::ChooseFile;
using ui::test::ModalScript;
using ui::test::Part;

std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class HarOpenTest : public ::testing::Test {
 protected:
  HarOpenTest() {
    std::filesystem::create_directories(directory_);
    // A log of the client's own: a post through a redirect, then a page.
    http::HttpClient client(http::Limits{.read_wait = 300ms, .discard_wait = 200ms});
    client.CustomHeaders.SetText("Cookie: remixsid=s3ss10n");
    std::vector<std::string> lines = {"method=getProfiles", "sid=s3ss10n"};
    peer_.Script("HTTP/1.1 307 Moved\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n");
    peer_.Script(vkprobe::test::OkAnswer(R"({"response":1})"));
    client.PostForm(peer_.Url("/api.php"), lines);
    peer_.Script(vkprobe::test::OkAnswer("<html>"));
    client.GetPage(peer_.Url("/"));
    http::WriteHarFile(har_.string(), client.Journal().Hops(), request::kSessionMask);
  }
  ~HarOpenTest() override { std::filesystem::remove_all(directory_); }

  QPushButton* OpenButton() { return window_.findChild<QPushButton*>(u"open_har"_s); }
  exchange::CallList& List() { return *Part<exchange::CallList>(&window_, u"call_list"_s); }

  // Drags `path` over the window and drops it there; whether the window took it.
  bool Drop(const std::filesystem::path& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
    const QPoint at(window_.width() / 2, window_.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window_, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window_, &drop);
    return drop.isAccepted();
  }

  vkprobe::test::ScriptedPeer peer_;
  std::filesystem::path directory_ = std::filesystem::temp_directory_path() /
                                     ("vkprobe-har-open-test-" + std::to_string(getpid()));
  std::filesystem::path har_ = directory_ / "calls.har";
  http::Journal journal_;
  ExchangeWindow window_{journal_};
};

TEST_F(HarOpenTest, OpenedByItsButtonListedAsImportedAndSavedAgainToTheSameBytes) {
  window_.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  ASSERT_NE(OpenButton(), nullptr);
  EXPECT_EQ(OpenButton()->text(), u"Открыть HAR…"_s);
  QString caption;
  ModalScript script;
  script.Then(ChooseFile(QString::fromStdString(har_.string()), &caption));
  script.Run([&] { QTest::mouseClick(OpenButton(), Qt::LeftButton); });
  EXPECT_EQ(script.Unused(), 0u);
  EXPECT_EQ(caption, u"Открыть HAR"_s);

  // Two calls, the first with its redirect, as the client made them.
  exchange::CallList& list = List();
  const QAbstractItemModel& rows = *list.model();
  ASSERT_EQ(rows.rowCount(), 2);
  EXPECT_EQ(rows.rowCount(rows.index(0, 0)), 2);
  EXPECT_EQ(rows.rowCount(rows.index(1, 0)), 1);
  for (const QModelIndex& row :
       {rows.index(0, 0), rows.index(0, 0, rows.index(0, 0)), rows.index(1, 0)}) {
    const QString time = row.siblingAtColumn(exchange::kTime).data().toString();
    EXPECT_TRUE(time.endsWith(u" (импорт)"_s)) << time.toStdString();
  }
  EXPECT_EQ(rows.index(0, exchange::kMethod).data(), u"getProfiles"_s);
  EXPECT_EQ(rows.index(0, exchange::kStatus, rows.index(0, 0)).data(), u"307"_s);
  // The newest is shown, with where it came from; no signature was seen for it.
  EXPECT_EQ(list.currentIndex(), rows.index(1, 0));
  EXPECT_EQ(window_.windowTitle(), u"Обмен с сервером — из calls.har"_s);
  list.setCurrentIndex(rows.index(0, 0));
  EXPECT_EQ(Part<QPlainTextEdit>(&window_, u"signature_text"_s)->toPlainText(),
            u"Прочитан из файла: подписи в нём нет."_s);

  const std::filesystem::path again = directory_ / "again.har";
  ModalScript save;
  save.Then(ChooseFile(QString::fromStdString(again.string()), &caption));
  save.Run([&] { QTest::mouseClick(Part<QPushButton>(&window_, u"save_har"_s), Qt::LeftButton); });
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Part<QPushButton>(&window_, u"save_har"_s)->isEnabled(); }));
  EXPECT_EQ(Read(again), Read(har_));
}

TEST_F(HarOpenTest, AHarFileDroppedOnTheWindowOpensAndNothingElseIsTaken) {
  window_.Open();
  const std::filesystem::path text = directory_ / "notes.txt";
  std::ofstream(text) << "{}";
  EXPECT_FALSE(Drop(text));
  EXPECT_EQ(List().model()->rowCount(), 0);

  const std::filesystem::path upper = directory_ / "CALLS.HAR";
  std::filesystem::copy_file(har_, upper);
  EXPECT_TRUE(Drop(har_));
  EXPECT_TRUE(Drop(upper));
  EXPECT_EQ(List().model()->rowCount(), 4);
  EXPECT_EQ(window_.windowTitle(), u"Обмен с сервером — из CALLS.HAR"_s);
  // A call of this run shows the window's name alone.
  List().setCurrentIndex({});
  EXPECT_EQ(window_.windowTitle(), u"Обмен с сервером"_s);

  // A damaged log opens nothing and says why, in the error the window's handler throws.
  const std::filesystem::path damaged = directory_ / "damaged.har";
  std::ofstream(damaged) << R"({"log":{"entries":[{"request":{}}]}})";
  EXPECT_EQ(test::ErrorOf([&] { exchange::OpenHar(damaged.string(), journal_); }),
            "Файл " + damaged.string() + " не открыт как HAR: запись 1: нет поля startedDateTime");
  EXPECT_EQ(List().model()->rowCount(), 4);
}

}  // namespace
}  // namespace vkprobe
