// The main window as the user meets it: its controls, its start state, and editing the
// parameter list through the real input dialog with keystrokes.
#include <gtest/gtest.h>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include "forms.h"
#include "login/Unit2.h"
#include "main/Unit1.h"
#include "modal_script.h"
#include "ui/app_title.h"
#include "ui/caption_room.h"
#include "ui/message_dialog.h"
#include "ui/qt_text.h"
#include "ui/static_text.h"
#include "ui/window_font.h"

namespace vkprobe::ui::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class MainWindowTest : public ::testing::Test {
 protected:
  // Must be declared before `form_`: members are initialised in order of declaration, and the
  // reference is taken from this object.
  Forms forms_{OfflineSettings()};
  TForm1& form_ = forms_.Main();
};

// Gives one comparable text for the four kinds of control in the layout table. The widget must be
// one of them, since the last cast is used without a check.
QString Caption(QWidget* w) {
  if (auto* button = qobject_cast<QPushButton*>(w)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* list = qobject_cast<QListWidget*>(w)) return QString::number(list->count());
  return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
}

TEST_F(MainWindowTest, ControlsAsLaidOut) {
  struct Row {
    QWidget* widget;
    const char* name;
    const char* kind;
    QRect geometry;
    QString caption;  // a list shows its item count
    int tab;          // -1: takes no focus
  };
  // In creation order, which is the stacking order.
  const Row rows[] = {
      {form_.Label1, "Label1", "QLabel", {8, 40, 39, 26}, u"user_id:\rsid:"_s, -1},
      {form_.Label2,
       "Label2",
       "QLabel",
       {56, 40, 400, 26},
       u"Вход не выполнен.\rВход не выполнен."_s,
       -1},
      {form_.Label3, "Label3", "QLabel", {8, 88, 146, 13}, u"Список параметров запроса:"_s, -1},
      {form_.Label4, "Label4", "QLabel", {208, 88, 66, 13}, u"Ответ от вк:"_s, -1},
      {form_.Label5,
       "Label5",
       "QLabel",
       {8, 72, 241, 13},
       u"api_id, sig, sid  - подставляются автоматически"_s,
       -1},
      {form_.Button1, "Button1", "QPushButton", {8, 8, 145, 25}, u"Логин вконтакте"_s, 0},
      {form_.ListBox1, "ListBox1", "QListWidget", {8, 104, 193, 238}, u"0"_s, 1},
      {form_.Memo1, "Memo1", "QPlainTextEdit", {208, 104, 248, 297}, u""_s, 2},
      {form_.Button2, "Button2", "QPushButton", {296, 8, 160, 25}, u"Послать запрос"_s, 3},
      {form_.Button3, "Button3", "QPushButton", {8, 348, 193, 25}, u"Добавить"_s, 4},
      {form_.Button4, "Button4", "QPushButton", {8, 379, 193, 25}, u"Удалить"_s, 5},
  };

  // The focus chain is a ring that also holds widgets the Tab key skips, so it is filtered by
  // focus policy. Starting at Button1 makes a widget's index here equal to its `tab` number: Memo1
  // comes third and has 2.
  std::vector<QWidget*> tab_chain;
  QWidget* w = form_.Button1;
  do {
    if (w->focusPolicy() & Qt::TabFocus) tab_chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != form_.Button1);

  // Direct children only, because the list and the answer box have child widgets of their own,
  // such as their viewports. The size is asserted first since the loop indexes this list by row.
  QList<QWidget*> stacking = form_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(stacking.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(stacking[i], row.widget);
    EXPECT_TRUE(row.widget->inherits(row.kind));
    EXPECT_EQ(Caption(row.widget), row.caption);
    EXPECT_EQ(row.widget->isVisible(), true);
    // Label2 is left out because its size is fixed at 400 by 26 and does not follow its text, so
    // it is compared exactly like the buttons and boxes.
    if (row.widget != form_.Label2 && qobject_cast<QLabel*>(row.widget)) {
      // Sized to its text: Wine's Tahoma draws these texts up to 3 pixels narrower than the
      // Tahoma the layout was measured with.
      EXPECT_EQ(row.widget->pos(), row.geometry.topLeft());
      EXPECT_EQ(row.widget->height(), row.geometry.height());
      EXPECT_NEAR(row.widget->width(), row.geometry.width(), 3);
    } else {
      EXPECT_EQ(row.widget->geometry(), row.geometry);
    }
    // A widget that is not in the chain gives -1, the value the label rows carry.
    const auto at = std::find(tab_chain.begin(), tab_chain.end(), row.widget);
    EXPECT_EQ(at == tab_chain.end() ? -1 : at - tab_chain.begin(), row.tab);
  }
  // The rows account for positions 0 to 5; this catches a further Tab stop that belongs to no row.
  EXPECT_EQ(tab_chain.size(), 6u);
}

TEST_F(MainWindowTest, FixedWindowWithSystemMenuAndMinimiseOnly) {
  EXPECT_EQ(form_.windowTitle(), u"Form1"_s);
  EXPECT_EQ(form_.size(), QSize(460, 412));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(form_.minimumSize(), form_.maximumSize());
  const Qt::WindowFlags flags = form_.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(QFontInfo(form_.font()).family(), u"Tahoma"_s);
  EXPECT_EQ(form_.font().pixelSize(), 11);
  EXPECT_EQ(form_.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(form_.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(form_.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(form_.Memo1->isReadOnly());
  EXPECT_EQ(form_.ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_FALSE(form_.ListBox1->isSortingEnabled());
}

TEST_F(MainWindowTest, StartsLoggedOutWithTheLoginWindowHidden) {
  const QString logged_out = u"Вход не выполнен."_s;
  // The label holds two rows in one text, user id above session id, parted by a carriage return;
  // both start with the same notice.
  EXPECT_EQ(form_.Label2->text().split(u'\r'), QStringList({logged_out, logged_out}));
  EXPECT_EQ(form_.ListBox1->count(), 0);
  EXPECT_TRUE(form_.Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(UserId.empty());

  // An assertion, since the lines below go through this pointer.
  ASSERT_NE(Form2, nullptr);
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(Form2->windowTitle(), u"Логин"_s);
  EXPECT_EQ(Form2->size(), QSize(418, 389));
  EXPECT_EQ(Form2->font(), form_.font());
  EXPECT_TRUE(Form2->windowFlags() & Qt::WindowMaximizeButtonHint);
  // The opposite of the main window's check: differing limits mean this window can be resized.
  EXPECT_NE(Form2->minimumSize(), Form2->maximumSize());
  // A window of its own, not transient for the main window (which window is in front is the
  // user's choice) and not keeping the program running.
  EXPECT_TRUE(Form2->isWindow());
  EXPECT_EQ(Form2->parentWidget(), nullptr);
  EXPECT_EQ(Form2->windowType(), Qt::Window);
  EXPECT_FALSE(Form2->testAttribute(Qt::WA_QuitOnClose));
}

// Two rows, each cut at its own line break; what lies below them is clipped.
TEST_F(MainWindowTest, LabelRowsFollowEveryKindOfLineBreak) {
  // Compares pictures instead of text, because text() would hand back the string with its line
  // breaks as they were set and say nothing of how they are drawn.
  const auto look = [this](const QString& text) {
    form_.Label2->setText(text);
    return form_.Label2->grab().toImage();
  };
  const QImage expected = look(u"12345\nabcdef"_s);
  // The label is 26 pixels high, room for two rows of 13, so "more" in the third text must leave
  // the picture unchanged.
  for (const QString& text : {u"12345\rabcdef"_s, u"12345\r\nabcdef"_s, u"12345\nabcdef\nmore"_s}) {
    EXPECT_EQ(look(text), expected) << text.toStdString();
  }
  // The counter-check: if line breaks had no effect on the drawing, the comparisons above would
  // pass for the wrong reason.
  EXPECT_NE(look(u"12345abcdef"_s), expected);
}

// The answer box's context menu: Qt's entries in Russian, the window's font, the exchange last.
TEST_F(MainWindowTest, AnswerBoxMenuSpeaksTheWindowsLanguage) {
  form_.show();
  const QPoint at(10, 10);
  QContextMenuEvent menu_event(QContextMenuEvent::Mouse, at,
                               form_.Memo1->viewport()->mapToGlobal(at));
  // sendEvent returns once the event is handled, so the menu has to open without a modal loop of
  // its own for the next line to find it.
  QApplication::sendEvent(form_.Memo1->viewport(), &menu_event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->font(), form_.font());
  QStringList texts;
  for (QAction* action : menu->actions()) {
    // Qt puts the shortcut after a tab in the action's text. Left in, the Latin letters of "Ctrl"
    // would fail the check below, which takes a Latin letter as the sign of an untranslated entry.
    if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);  // no shortcut
  }
  EXPECT_EQ(texts.size(), 8) << texts.join(u'|').toStdString();
  for (const QString& text : texts) {
    EXPECT_FALSE(text.contains(QRegularExpression(u"[A-Za-z]"_s))) << text.toStdString();
  }
  EXPECT_EQ(texts.back(), u"Обмен с сервером"_s);
  // The popup is closed here so that it does not outlast the form or stay active into another
  // test.
  menu->close();
}

// Whatever the font, a label sized to its text shows every line whole; the fixed Label2 keeps
// its size. DejaVu Sans is wider than Tahoma, so the labels must grow.
TEST_F(MainWindowTest, SelfSizedLabelsGrowWithAWiderFont) {
  QFont wider(u"DejaVu Sans"_s);
  // With the same pixel size, the family is the one thing that changes, so growth in width comes
  // from the wider letters.
  wider.setPixelSize(form_.font().pixelSize());
  // QFontInfo names the font really in use. Without DejaVu Sans installed a substitute would be
  // drawn, and the test would prove nothing.
  ASSERT_EQ(QFontInfo(wider).family(), u"DejaVu Sans"_s);
  const QSize tahoma5 = form_.Label5->size();
  // The font is set on the window alone; the labels inherit it and must resize themselves in
  // response.
  form_.setFont(wider);
  ASSERT_EQ(QFontInfo(form_.Label5->font()).family(), u"DejaVu Sans"_s);

  for (vkprobe::ui::StaticText* label : {form_.Label1, form_.Label3, form_.Label4, form_.Label5}) {
    SCOPED_TRACE(label->text().toStdString());
    const QStringList lines = label->text().split(u'\r');
    EXPECT_EQ(label->height(), vkprobe::ui::kTextHeight * lines.size());
    for (const QString& line : lines) {
      EXPECT_GE(label->width(), QFontMetricsF(label->font()).horizontalAdvance(line));
      // CutLine returns the line unchanged when it fits the width, so equality means the label
      // would draw it without an ellipsis.
      EXPECT_EQ(vkprobe::ui::CutLine(line, label->fontMetrics(), label->width()), line);
    }
  }
  EXPECT_GT(form_.Label5->width(), tahoma5.width());
  EXPECT_EQ(form_.Label2->size(), QSize(400, 26));
}

// The row shows as the longest start of the session id that fits with three full stops after
// it; the stored text stays whole.
TEST_F(MainWindowTest, AnOverlongRowEndsInAnEllipsisButTheTextStaysWhole) {
  const QString session = QString(60, u'a') + QString(60, u'b');
  // The leading line break leaves the first row empty and puts the 120 letters in the second,
  // where the session id is shown.
  form_.Label2->setText(u"\n"_s + session);
  EXPECT_EQ(form_.Label2->text(), u"\n"_s + session);
  const QImage overlong = form_.Label2->grab().toImage();

  const QFontMetrics metrics = form_.Label2->fontMetrics();
  QString shown;
  // Works out the expected cut independently of CutLine: it tries prefixes from the full length
  // down and stops at the first that fits in Label2's 400 pixels together with the three stops,
  // which makes it the longest.
  for (qsizetype n = session.size(); n > 0 && shown.isEmpty(); --n) {
    if (metrics.horizontalAdvance(session.left(n) + u"..."_s) <= 400)
      shown = session.left(n) + u"..."_s;
  }
  ASSERT_FALSE(shown.isEmpty());
  // Makes sure something was really cut; the result is shorter than the original even with its
  // three stops.
  ASSERT_LT(shown.size(), session.size());
  EXPECT_EQ(vkprobe::ui::CutLine(session, metrics, 400), shown);
  // Setting the shortened text by hand must paint the same pixels as the overlong text did.
  form_.Label2->setText(u"\n"_s + shown);
  EXPECT_EQ(form_.Label2->grab().toImage(), overlong);
}

enum class Act { kAdd, kEdit, kDelete };
// How the open dialog is ended. kNone belongs to the delete cases, where no dialog is expected and
// the scripted step is not run.
enum class Answer { kEnter, kEsc, kCancel, kCloseBox, kNone };

// One edit of the list from start to end: the lines and selection before it, the action and the
// dialog input, then the lines and selection after it. A selection of -1 means none.
struct ListCase {
  const char* name;
  std::vector<std::string> items;
  int selected;
  Act act;
  QString typed;  // "\b": one backspace
  Answer answer;
  std::vector<std::string> expected_items;
  int expected_selected;
};

// GoogleTest finds this by its name and argument types and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class ListEditTest : public MainWindowTest, public ::testing::WithParamInterface<ListCase> {};

// Each case fills the list, scripts what to do in the dialog, then performs the action with real
// mouse events. The script is set up first because a modal dialog holds the call that opened it
// until it is closed.
TEST_P(ListEditTest, ThroughTheRealDialog) {
  const ListCase& c = GetParam();
  for (const std::string& item : c.items) form_.ListBox1->Add(item);
  if (c.selected >= 0) form_.ListBox1->setCurrentRow(c.selected);

  ModalScript script;
  script.Then([&](QWidget* dialog) {
    QLineEdit* field = Field(dialog);
    // One backspace is enough to empty the field when editing, since the dialog opens with its
    // whole text selected.
    if (c.typed == u"\b"_s) {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else {
      Type(field, c.typed);
    }
    switch (c.answer) {
      case Answer::kEnter:
        QTest::keyClick(field, Qt::Key_Return);
        break;
      case Answer::kEsc:
        QTest::keyClick(field, Qt::Key_Escape);
        break;
      case Answer::kCancel:
        QTest::mouseClick(Button(dialog, u"Cancel"_s), Qt::LeftButton);
        break;
      case Answer::kCloseBox:
        dialog->close();
        break;
      case Answer::kNone:
        break;
    }
  });
  script.Run([&] {
    switch (c.act) {
      case Act::kAdd:
        QTest::mouseClick(form_.Button3, Qt::LeftButton);
        break;
      case Act::kEdit: {
        QListWidget* list = form_.ListBox1;
        // The event goes to the viewport, because visualItemRect gives its rectangle in the
        // viewport's coordinates, not the list's.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(c.selected)).center());
        break;
      }
      case Act::kDelete:
        QTest::mouseClick(form_.Button4, Qt::LeftButton);
        break;
    }
  });

  // Deleting opens no dialog, so its one step must be left over; adding and editing must use
  // theirs up.
  EXPECT_EQ(script.Unused(), c.act == Act::kDelete ? 1u : 0u);
  EXPECT_EQ(script.Extra(), 0);
  EXPECT_EQ(form_.ListBox1->Items(), c.expected_items);
  // Editing keeps the row selected and deleting leaves nothing selected: after "b=2" goes from
  // three lines the index is -1, not 1.
  EXPECT_EQ(form_.ListBox1->ItemIndex(), c.expected_selected);
}

// What remains of 300 typed letters, as the input field takes 255 at most.
const std::string k255(255, 'x');

// The cases fix these rules: an empty entry confirmed with Enter changes nothing, whether adding
// or editing, while three spaces count as text and a duplicate line is kept. The lambda at the end
// turns `name` into part of the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListEditTest,
    ::testing::Values(
        ListCase{"AddAppends",
                 {"a=1"},
                 -1,
                 Act::kAdd,
                 u"method=getProfiles"_s,
                 Answer::kEnter,
                 {"a=1", "method=getProfiles"},
                 -1},
        ListCase{"AddKeepsCyrillic",
                 {},
                 -1,
                 Act::kAdd,
                 u"text=Привет"_s,
                 Answer::kEnter,
                 {"text=Привет"},
                 -1},
        ListCase{"AddAllSpaces", {}, -1, Act::kAdd, u"   "_s, Answer::kEnter, {"   "}, -1},
        ListCase{
            "AddStopsAt255", {}, -1, Act::kAdd, QString(300, u'x'), Answer::kEnter, {k255}, -1},
        ListCase{"AddDuplicateKept",
                 {"a=1"},
                 -1,
                 Act::kAdd,
                 u"a=1"_s,
                 Answer::kEnter,
                 {"a=1", "a=1"},
                 -1},
        ListCase{"AddEmptyOk", {"a=1"}, -1, Act::kAdd, u""_s, Answer::kEnter, {"a=1"}, -1},
        ListCase{"AddEsc", {}, -1, Act::kAdd, u"b=2"_s, Answer::kEsc, {}, -1},
        ListCase{"AddCancel", {}, -1, Act::kAdd, u"b=2"_s, Answer::kCancel, {}, -1},
        ListCase{"AddCloseBox", {}, -1, Act::kAdd, u"b=2"_s, Answer::kCloseBox, {}, -1},
        ListCase{"EditReplacesInPlace",
                 {"a=1", "b=2", "c=3"},
                 1,
                 Act::kEdit,
                 u"x=9"_s,
                 Answer::kEnter,
                 {"a=1", "x=9", "c=3"},
                 1},
        ListCase{"EditEmptiedKeepsOld",
                 {"a=1", "b=2"},
                 1,
                 Act::kEdit,
                 u"\b"_s,
                 Answer::kEnter,
                 {"a=1", "b=2"},
                 1},
        ListCase{"EditCancelKeepsOld",
                 {"a=1", "b=2"},
                 0,
                 Act::kEdit,
                 u"x=9"_s,
                 Answer::kCancel,
                 {"a=1", "b=2"},
                 0},
        ListCase{"DeleteSelected",
                 {"a=1", "b=2", "c=3"},
                 1,
                 Act::kDelete,
                 {},
                 Answer::kNone,
                 {"a=1", "c=3"},
                 -1},
        ListCase{"DeleteNothingSelected",
                 {"a=1", "b=2"},
                 -1,
                 Act::kDelete,
                 {},
                 Answer::kNone,
                 {"a=1", "b=2"},
                 -1}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, InputDialogAsDesigned) {
  form_.ListBox1->Add("a=1");
  form_.ListBox1->setCurrentRow(0);
  ModalScript script;
  script.Then([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), u"Добавление параметра"_s);
    QLabel* prompt = dialog->findChild<QLabel*>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), u"Параметр"_s);
    EXPECT_TRUE(prompt->wordWrap());
    QLineEdit* field = Field(dialog);
    EXPECT_EQ(field->maxLength(), 255);
    EXPECT_EQ(field->text(), u"a=1"_s);
    // The preset text must be wholly selected, so that typing replaces it: "x=9" typed over "b=2"
    // gives "x=9" and not "b=2x=9".
    EXPECT_EQ(field->selectedText(), u"a=1"_s);
    EXPECT_TRUE(Button(dialog, u"OK"_s)->isDefault());
    EXPECT_NE(Button(dialog, u"Cancel"_s), nullptr);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    // Wide enough for the whole caption where the program draws the title bar itself.
    EXPECT_GE(dialog->width(), CaptionWidth(dialog->windowTitle()));
    const QRect screen = dialog->screen()->geometry();
    // Allows two pixels for rounding when the dialog or the screen has an odd or even size.
    EXPECT_LE((dialog->frameGeometry().center() - screen.center()).manhattanLength(), 2);
    QTest::keyClick(field, Qt::Key_Escape);
  });
  // Calls the handler directly, since the dialog's look is the subject here; the mouse route is
  // covered by the edit cases. The call returns once the step has closed the dialog with Escape.
  script.Run([&] { form_.ListBox1DblClick(); });
  EXPECT_EQ(script.Unused(), 0u);
}

// Ctrl+Enter presses the send button wherever the focus is; in the list, Enter edits the
// selected line as a double-click does and Delete removes it as the delete button does.
TEST_F(MainWindowTest, KeysSendEditAndDeleteAsTheButtonsDo) {
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  int sends = 0;
  QObject::disconnect(form_.Button2, &QPushButton::clicked, &form_, &TForm1::Button2Click);
  QObject::connect(form_.Button2, &QPushButton::clicked, [&] { ++sends; });
  for (QWidget* focus :
       std::initializer_list<QWidget*>{form_.Memo1, form_.ListBox1, form_.Button3}) {
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  }
  EXPECT_EQ(sends, 6);
  EXPECT_EQ(form_.Memo1->toPlainText(), u""_s);

  form_.ListBox1->Add("a=1");
  form_.ListBox1->Add("b=2");
  form_.ListBox1->setCurrentRow(1);
  form_.ListBox1->setFocus();
  QString preset;
  ModalScript script;
  script.Then([&](QWidget* dialog) {
    QLineEdit* field = Field(dialog);
    preset = field->text();
    Type(field, u"c=3"_s);
    QTest::keyClick(field, Qt::Key_Return);
  });
  script.Run([&] { QTest::keyClick(form_.ListBox1, Qt::Key_Return); });
  EXPECT_EQ(script.Unused(), 0u);
  EXPECT_EQ(preset, u"b=2"_s);
  EXPECT_EQ(form_.ListBox1->Items(), (std::vector<std::string>{"a=1", "c=3"}));
  EXPECT_EQ(form_.ListBox1->ItemIndex(), 1);

  // The offscreen platform does not hand activation back when the dialog closes.
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  QTest::keyClick(form_.ListBox1, Qt::Key_Delete);
  EXPECT_EQ(form_.ListBox1->Items(), std::vector<std::string>{"a=1"});
  EXPECT_EQ(form_.ListBox1->ItemIndex(), -1);
  QTest::keyClick(form_.ListBox1, Qt::Key_Delete);  // nothing selected: nothing happens
  EXPECT_EQ(form_.ListBox1->Items(), std::vector<std::string>{"a=1"});
  EXPECT_EQ(sends, 6);
}

// Double-clicking with no item selected: the error box, and no input dialog.
TEST_F(MainWindowTest, DoubleClickWithNothingSelectedShowsTheIndexError) {
  // The order matters, as both passes use the same form: the list is empty in the first and gets
  // its one line in the second.
  for (const bool with_items : {false, true}) {
    SCOPED_TRACE(with_items);
    // The offscreen platform does not hand activation back when a box closes.
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    if (with_items) form_.ListBox1->Add("a=1");
    QString text;
    ModalScript script;
    script.Then([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      // Copied out of the box while it is open; if no box appears the text stays empty and the
      // comparison after the run fails.
      text = box->text();
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
      EXPECT_EQ(box->windowTitle(), ApplicationTitle());
      EXPECT_EQ(box->parentWidget(), &form_);
      EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
      ASSERT_EQ(box->buttons().size(), 1);
      EXPECT_EQ(box->buttons().front()->text(), u"OK"_s);
      QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    });
    QListWidget* list = form_.ListBox1;
    script.Run([&] {
      // Clicks 5 pixels above the lower edge of the viewport, well below the single row the list
      // may hold, so the click hits no item and the index stays at -1.
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                         {20, list->viewport()->height() - 5});
    });
    EXPECT_EQ(text, u"List index out of bounds (-1)"_s);
    EXPECT_EQ(script.Extra(), 0);
    EXPECT_EQ(list->count(), with_items ? 1 : 0);
  }
  // The event loop went on: the window still answers.
  ModalScript script;
  script.Then([](QWidget* dialog) { QTest::keyClick(Field(dialog), Qt::Key_Escape); });
  script.Run([&] { QTest::mouseClick(form_.Button3, Qt::LeftButton); });
  EXPECT_EQ(script.Unused(), 0u);
}

}  // namespace
}  // namespace vkprobe::ui::test
