// Parameter sets in the main window: ListBox1's context menu and keys through the real file
// dialog, a file dropped on the list, and the files that are refused with the error box while
// the list stays as it was.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "forms.h"
#include "modal_script.h"
#include "ui/error_box.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using Lines = std::vector<std::string>;

class ParamSetTest : public ::testing::Test {
 protected:
  ParamSetTest() { std::filesystem::create_directories(directory_); }
  ~ParamSetTest() override {
    if (mounted_) umount2(mounted_->c_str(), MNT_DETACH);
    std::filesystem::remove_all(directory_);
  }

  std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

  std::string Bytes(const std::string& path) const {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  void Fill(const Lines& lines, int selected) {
    list_->clear();
    for (const std::string& line : lines) list_->Add(line);
    list_->setCurrentRow(selected);
  }

  // The offscreen platform does not hand activation back when a dialog closes, and the keys
  // need an active window.
  void FocusTheList() {
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    list_->setFocus();
  }

  // A drag of `urls` over the list, dropped when the list takes it; whether it took it.
  bool Drop(const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    return DropData(data);
  }

  // A file manager's drag of the file at `path`: its address as text/uri-list, the path's
  // bytes percent-encoded whether or not they are UTF-8.
  bool DropFromFileManager(const std::string& path) {
    QMimeData data;
    data.setData(u"text/uri-list"_s,
                 "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n");
    return DropData(data);
  }

  bool DropData(const QMimeData& data) {
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list_->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list_->viewport(), &drop);
    return drop.isAccepted();
  }

  std::filesystem::path directory_ =
      std::filesystem::temp_directory_path() / ("vkprobe-param-set-" + std::to_string(getpid()));
  std::optional<std::string> mounted_;
  Forms forms_{OfflineSettings()};
  TForm1& form_ = forms_.Main();
  ListBox* list_ = form_.ListBox1;
};

TEST_F(ParamSetTest, TheMenuOffersOpenAndSaveWithTheirKeys) {
  QMenu* menu = OpenContextMenu(list_);
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), u"Открыть набор параметров…"_s);
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence(u"Ctrl+O"_s));
  EXPECT_EQ(actions[1]->text(), u"Сохранить набор параметров…"_s);
  EXPECT_EQ(actions[1]->shortcut(), QKeySequence(u"Ctrl+S"_s));
  menu->close();
}

// Opening replaces the list as typing the lines in order would: the lines as they stand,
// empty ones adding nothing, nothing selected. Cancelling either dialog changes nothing.
TEST_F(ParamSetTest, OpenThroughTheMenuAndSaveWithCtrlS) {
  const std::string set = Write("set.txt", "method=getProfiles\r\n\nuids=1, 2\ntext=Привет");
  Fill({"old=1", "old=2"}, 1);
  QString caption;
  ModalScript script;
  script.Then(ChooseFile(QString::fromStdString(set), &caption));
  script.Run([&] {
    QMenu* menu = OpenContextMenu(list_);
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  EXPECT_EQ(script.Unused(), 0u);
  EXPECT_EQ(caption, u"Открыть набор параметров"_s);
  EXPECT_EQ(list_->Items(), (Lines{"method=getProfiles", "uids=1, 2", "text=Привет"}));
  EXPECT_EQ(list_->ItemIndex(), -1);

  FocusTheList();
  const std::string saved = Path("saved.txt");
  ModalScript save;
  save.Then(ChooseFile(QString::fromStdString(saved), &caption));
  save.Run([&] { QTest::keyClick(list_, Qt::Key_S, Qt::ControlModifier); });
  EXPECT_EQ(save.Unused(), 0u);
  EXPECT_EQ(caption, u"Сохранить набор параметров"_s);
  EXPECT_EQ(Bytes(saved), "method=getProfiles\nuids=1, 2\ntext=Привет\n");

  for (const Qt::Key key : {Qt::Key_O, Qt::Key_S}) {
    FocusTheList();
    ModalScript cancel;
    cancel.Then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    cancel.Run([&] { QTest::keyClick(list_, key, Qt::ControlModifier); });
    EXPECT_EQ(cancel.Unused(), 0u) << key;
  }
  EXPECT_EQ(list_->Items(), (Lines{"method=getProfiles", "uids=1, 2", "text=Привет"}));
  EXPECT_EQ(Bytes(saved), "method=getProfiles\nuids=1, 2\ntext=Привет\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_), {}), 2);
}

// Ctrl+O and Ctrl+S belong to the list: elsewhere in the window they open nothing.
TEST_F(ParamSetTest, TheKeysWorkOnlyInTheList) {
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  for (QWidget* focus : std::initializer_list<QWidget*>{form_.Memo1, form_.Button3}) {
    focus->setFocus();
    ModalScript script;
    script.Run([&] {
      QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
      QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
      QTest::qWait(50);
    });
    EXPECT_EQ(script.Extra(), 0) << focus->objectName().toStdString();
  }
}

// Qt's file dialog would keep its history and last directory in the user's QtProject.conf;
// the program keeps them for the run only.
TEST_F(ParamSetTest, TheFileDialogLeavesNothingInTheUsersSettings) {
  FocusTheList();
  ModalScript script;
  QString caption;
  script.Then(ChooseFile(QString::fromStdString(Write("set.txt", "a=1\n")), &caption));
  script.Run([&] { QTest::keyClick(list_, Qt::Key_O, Qt::ControlModifier); });
  ASSERT_EQ(list_->Items(), Lines{"a=1"});
  const QString dialog_state = QSettings(QSettings::UserScope, u"QtProject"_s).fileName();
  const QString users_settings =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  EXPECT_FALSE(dialog_state.startsWith(users_settings + u'/')) << dialog_state.toStdString();
  EXPECT_TRUE(dialog_state.startsWith(QDir::tempPath() + u'/')) << dialog_state.toStdString();
}

TEST_F(ParamSetTest, ADroppedFileOpensAsFromTheMenu) {
  Fill({"old=1"}, 0);
  const QUrl set = QUrl::fromLocalFile(QString::fromStdString(Write("set.txt", "a=1\nb=2\n")));
  // Several files, or a web address, are no parameter set: the list does not take them.
  EXPECT_FALSE(Drop({set, set}));
  EXPECT_FALSE(Drop({QUrl(u"http://example.com/set.txt"_s)}));
  EXPECT_FALSE(Drop({}));
  QTest::qWait(0);
  EXPECT_EQ(list_->Items(), Lines{"old=1"});

  EXPECT_TRUE(Drop({set}));
  QTest::qWait(0);  // opened once the drop has ended
  EXPECT_EQ(list_->Items(), (Lines{"a=1", "b=2"}));
}

// An item holds what the file held: cp1251 bytes, shown as U+FFFD, are opened and saved as
// they came, and a file whose name is no UTF-8 opens when it is dropped.
TEST_F(ParamSetTest, TheListKeepsTheFilesBytes) {
  const std::string bytes = "method=getProfiles\nq=\xCF\xF0\xE8\xE2\xE5\xF2\n";
  const std::string set = Write("\xCF\xF0.txt", bytes);
  Fill({"old=1"}, 0);
  ASSERT_TRUE(DropFromFileManager(set));
  QTest::qWait(0);
  EXPECT_EQ(list_->Items(), (Lines{"method=getProfiles", "q=\xCF\xF0\xE8\xE2\xE5\xF2"}));
  EXPECT_EQ(list_->item(1)->text(), u"q="_s + QString(6, QChar::ReplacementCharacter));
  // OK on the line as it is shown keeps its bytes.
  FocusTheList();
  list_->setCurrentRow(1);
  ModalScript edit;
  edit.Then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
  edit.Run([&] { QTest::keyClick(list_, Qt::Key_Return); });
  EXPECT_EQ(edit.Unused(), 0u);
  EXPECT_EQ(list_->Item(1), "q=\xCF\xF0\xE8\xE2\xE5\xF2");

  FocusTheList();
  const std::string saved = Path("saved.txt");
  QString caption;
  ModalScript save;
  save.Then(ChooseFile(QString::fromStdString(saved), &caption));
  save.Run([&] { QTest::keyClick(list_, Qt::Key_S, Qt::ControlModifier); });
  EXPECT_EQ(save.Unused(), 0u);
  EXPECT_EQ(Bytes(saved), bytes);
}

// A save that fails, on a full disk (64 KiB of tmpfs), names the reason in the error box and
// keeps the old set byte for byte.
TEST_F(ParamSetTest, AFailedSaveKeepsTheOldSet) {
  const std::string small = Path("small");
  std::filesystem::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                 << "); the full disk is not met";
  }
  mounted_ = small;
  const std::string old = "method=getProfiles\nq=\xCF\xF0\n";
  const std::string set = Write("small/set.txt", old);
  Fill(Lines(80, "v=" + std::string(1000, 'v')), 0);
  QString caption, shown;
  ModalScript save;
  save.Then(ChooseFile(QString::fromStdString(set), &caption)).Then(AcceptMessageBox(&shown));
  // The file dialog asks before it replaces a file, from within the step that chose it.
  QTimer replace;
  QObject::connect(&replace, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box && qobject_cast<QFileDialog*>(box->parentWidget())) {
      box->button(QMessageBox::Yes)->click();
    }
  });
  replace.start(20);
  FocusTheList();
  save.Run([&] { QTest::keyClick(list_, Qt::Key_S, Qt::ControlModifier); });
  EXPECT_EQ(save.Unused(), 0u);
  EXPECT_EQ(shown.toStdString(),
            ErrorBoxText("cannot write the parameter file " + set + ": No space left on device"));
  EXPECT_EQ(Bytes(set), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(small), {}), 1);
}

// A file that cannot be read (with the reason), a FIFO, one that holds a NUL byte or is over
// 1 MiB: the error box names it, the list and its selection stay. A file of exactly 1 MiB
// opens.
TEST_F(ParamSetTest, ARefusedFileLeavesTheListAsItWas) {
  std::string at_limit;
  for (int i = 0; i < 1024; ++i) at_limit += "v=" + std::string(1021, 'a' + i % 26) + "\n";
  ASSERT_EQ(at_limit.size(), 1024u * 1024u);
  const std::string nul = Write("nul.txt", std::string("a=1\nb=\0\n", 8));
  const std::string over = Write("over.txt", at_limit + "x");
  const std::string missing = Path("missing.txt");
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {missing, "cannot read the parameter file " + missing + ": No such file or directory"},
      // No writer ever opens it: a reader that waited for one would hang the window here.
      {fifo, "cannot read the parameter file " + fifo + ": Is a FIFO, not a regular file"},
      {nul, "the parameter file " + nul + " holds a NUL byte"},
      {over, "the parameter file " + over + " is larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Fill({"keep=1", "keep=2"}, 1);
    // Through the dialog, which needs an existing file, and dropped on the list.
    QString shown, caption;
    ModalScript script;
    if (c.path != missing) script.Then(ChooseFile(QString::fromStdString(c.path), &caption));
    script.Then(AcceptMessageBox(&shown));
    script.Run([&] {
      if (c.path != missing) {
        FocusTheList();
        QTest::keyClick(list_, Qt::Key_O, Qt::ControlModifier);
      }
      ASSERT_TRUE(Drop({QUrl::fromLocalFile(QString::fromStdString(c.path))}));
      QTest::qWait(0);
    });
    EXPECT_EQ(script.Unused(), 0u);
    EXPECT_EQ(shown.toStdString(), ErrorBoxText(c.message));
    EXPECT_EQ(list_->Items(), (Lines{"keep=1", "keep=2"}));
    EXPECT_EQ(list_->ItemIndex(), 1);
  }

  form_.OpenParamFile(Write("limit.txt", at_limit));
  EXPECT_EQ(list_->count(), 1024);
  EXPECT_EQ(list_->Item(1023), "v=" + std::string(1021, 'a' + 1023 % 26));
}

}  // namespace
}  // namespace vkprobe::ui::test
