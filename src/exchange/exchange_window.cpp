#include "exchange/exchange_window.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "error.h"
#include "exchange/call_filter.h"
#include "exchange/har_open.h"
#include "exchange/history.h"
#include "exchange/hop_text.h"
#include "request/session_mask.h"
#include "ui/accessible_roles.h"
#include "ui/combo_escape.h"
#include "ui/file_dialog.h"
#include "ui/key_splitter.h"
#include "ui/object_name.h"
#include "ui/qt_text.h"
#include "ui/taskbar.h"

namespace vkprobe::exchange {

using ui::Named;

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 600;
// A search across every call goes on a hop at a time, for at most this long between events: a
// hop with a body of 1 MiB takes about 20 ms.
constexpr qint64 kSearchSliceMs = 15;

}  // namespace

ExchangeWindow::ExchangeWindow(http::Journal& journal)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      journal_(journal) {
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("Обмен с сервером"));
  ui::ReadAsWindow(*this);
  // The system font, unlike the main and login windows, whose layout is fixed to theirs.
  resize(kWidth, kHeight);
  MakeParts();
  LayOut();
  Connect();
  AddShortcuts();

  for (const http::Hop& hop : journal_.Hops()) call_list_->AddHop(hop);
  EnableSaveHar();
  journal_.OnHopEnded([this](const http::Hop& hop) { HopEnded(hop); });
}

void ExchangeWindow::MakeParts() {
  call_list_ =
      Named(new CallList(journal_, [this](std::uint64_t call) { return SignatureOf(call); }),
            QStringLiteral("call_list"));
  call_list_->setAccessibleName(QStringLiteral("Список вызовов и их запросов"));
  call_filter_ = Named(new CallFilter, QStringLiteral("call_filter"));
  call_lost_ =
      Named(new QLabel(
                QStringLiteral("Выбранный запрос вытеснен из журнала: в нём не больше %1 запросов.")
                    .arg(http::Journal::kMaxHops)),
            QStringLiteral("call_lost"));
  call_lost_->hide();
  follow_newest_ =
      Named(new QCheckBox(QStringLiteral("Следить за новы&ми")), QStringLiteral("follow_newest"));
  follow_newest_->setChecked(true);
  follow_newest_->setAccessibleName(QStringLiteral("Следить за новыми вызовами"));
  compare_ = Named(new QPushButton(QStringLiteral("Сравнить…")), QStringLiteral("compare"));
  compare_->setAccessibleName(QStringLiteral("Сравнить два вызова"));
  clear_journal_ =
      Named(new QPushButton(QStringLiteral("&Очистить")), QStringLiteral("clear_journal"));
  clear_journal_->setAccessibleName(QStringLiteral("Очистить журнал обмена"));
  save_har_ =
      Named(new QPushButton(QStringLiteral("Сохранить как &HAR…")), QStringLiteral("save_har"));
  save_har_->setAccessibleName(QStringLiteral("Сохранить журнал обмена как HAR"));
  har_with_session_ =
      Named(new QCheckBox(QStringLiteral("вк&лючая сессию")), QStringLiteral("har_with_session"));
  har_with_session_->setAccessibleName(QStringLiteral("Сохранять в HAR сессию открытой"));
  har_progress_ = Named(new QLabel, QStringLiteral("har_progress"));
  har_progress_->hide();
  hop_view_ = Named(new HopView, QStringLiteral("hop_view"));
  call_actions_ = Named(new CallActions(journal_), QStringLiteral("call_actions"));
}

void ExchangeWindow::LayOut() {
  auto* splitter = Named(
      new ui::KeySplitter(Qt::Vertical, QStringLiteral("Граница списка вызовов и подробностей")),
      QStringLiteral("list_splitter"));
  splitter->addWidget(call_list_);
  splitter->addWidget(hop_view_);
  splitter->setStretchFactor(1, 2);
  // Between the two it moves.
  setTabOrder(call_list_, splitter->handle(1));
  auto* list_controls = new QHBoxLayout;
  list_controls->addWidget(call_filter_, 1);
  list_controls->addWidget(follow_newest_);
  list_controls->addStretch();
  list_controls->addWidget(clear_journal_);
  auto* export_controls = new QHBoxLayout;
  export_controls->addWidget(compare_);
  export_controls->addWidget(har_progress_);
  export_controls->addStretch();
  export_controls->addWidget(HarOpening(*this, journal_));
  export_controls->addWidget(har_with_session_);
  export_controls->addWidget(save_har_);
  auto* list_label = new QLabel(QStringLiteral("Запросы к серверу и ответы, последний &внизу:"));
  list_label->setBuddy(call_list_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(list_controls);
  layout->addWidget(list_label);
  layout->addWidget(splitter);
  layout->addWidget(call_lost_);
  layout->addWidget(call_actions_);
  layout->addWidget(HistoryBox(journal_, UserHistoryPath()), 0, Qt::AlignLeft);
  layout->addLayout(export_controls);
}

void ExchangeWindow::Connect() {
  connect(call_list_, &CallList::CurrentHopChanged, this, [this] {
    details_stale_ = true;
    // Hidden, the view lets go of the hop it showed, which the journal may drop.
    if (isVisible()) {
      ShowSelected();
    } else {
      hop_view_->Show(nullptr, nullptr);
    }
  });
  connect(call_list_, &CallList::LostChanged, call_lost_, &QWidget::setVisible);
  connect(call_filter_, &CallFilter::Changed, call_list_, &CallList::SetFilter);
  connect(follow_newest_, &QCheckBox::toggled, call_list_, &CallList::SetFollow);
  connect(compare_, &QPushButton::clicked, this, &ExchangeWindow::OpenCompare);
  connect(clear_journal_, &QPushButton::clicked, this, &ExchangeWindow::Clear);
  connect(save_har_, &QPushButton::clicked, this, &ExchangeWindow::SaveHar);
  search_on_.setSingleShot(true);
  connect(&search_on_, &QTimer::timeout, this, &ExchangeWindow::SearchOn);
  hop_view_->SetSearchAcross([this](const QString& needle) { SearchAcross(needle); },
                             [this](std::size_t index) { ShowMatch(index); });
}

void ExchangeWindow::AddShortcuts() {
  // Esc closes the find bar first, wherever the focus is; an open list takes its own Esc.
  connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, [this] {
    if (!hop_view_->CloseFind()) close();
  });
  connect(new QShortcut(Qt::CTRL | Qt::Key_W, this), &QShortcut::activated, this, &QWidget::close);
}

ExchangeWindow::~ExchangeWindow() {
  journal_.OnHopEnded(nullptr);
  // The list emits while the base class deletes it, when nothing of this class is left.
  call_list_->disconnect(this);
}

void ExchangeWindow::Open() {
  if (!fitted_) FitToScreen();
  ui::BringBack(*this);
}

// Only stores the signature. To show in the call's row it has to be here before the hop ends,
// because that is when the row is renewed.
void ExchangeWindow::SignedCall(std::uint64_t call, request::Signature signature) {
  signatures_.insert_or_assign(call, std::move(signature));
}

void ExchangeWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The main window's entry stands for the program, as for the login window.
  QTimer::singleShot(0, this, [this] { ui::KeepOffTaskbar(*this); });
  if (details_stale_) ShowSelected();
}

void ExchangeWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Opened again, the window shows no count of a search the user left behind.
  if (!event->spontaneous()) hop_view_->CloseFind();
}

void ExchangeWindow::HopEnded(const http::Hop& hop) {
  std::erase_if(signatures_,
                [&](const auto& entry) { return entry.first < journal_.Hops().front().call; });
  call_list_->AddHop(hop);
  EnableSaveHar();
}

void ExchangeWindow::Clear() {
  journal_.Clear();
  // Counted again, over nothing.
  SearchAcross(needle_);
  signatures_.clear();
  call_list_->Clear();
  EnableSaveHar();
}

void ExchangeWindow::SaveHar() {
  const std::optional<std::string> path =
      ui::SaveFileName(this, QStringLiteral("Сохранить как HAR"),
                       ui::TimedName(QDateTime::currentDateTime(), QStringLiteral(".har")));
  if (!path) return;
  save_har_->setEnabled(false);
  clear_journal_->setEnabled(false);
  har_save_ = std::make_unique<HarSave>(
      *path, journal_,
      har_with_session_->isChecked() ? std::nullopt : std::optional(request::kSessionMask),
      [this](std::size_t written, std::size_t hops) {
        har_progress_->setText(QStringLiteral("Сохранение HAR: %1 из %2").arg(written).arg(hops));
        har_progress_->setVisible(written < hops);
      },
      [this](const std::string& error) { HarSaved(error); });
}

void ExchangeWindow::HarSaved(const std::string& error) {
  // Told by the save itself, which goes once it has finished telling.
  har_save_.release()->deleteLater();
  har_progress_->hide();
  EnableSaveHar();
  clear_journal_->setEnabled(true);
  if (!error.empty()) throw Error(error);
}

void ExchangeWindow::FitToScreen() {
  fitted_ = true;
  const QRect room = screen()->availableGeometry();
  // Wider for a larger font, so that the list's columns keep their room.
  const QMargins margins = layout()->contentsMargins();
  const int width =
      std::max(kWidth, call_list_->sizeHint().width() + margins.left() + margins.right());
  const QSize size = QSize(width, kHeight).boundedTo(room.size());
  call_list_->FitColumns(size.width() - margins.left() - margins.right());
  resize(size);
  move(room.x() + (room.width() - size.width()) / 2,
       room.y() + (room.height() - size.height()) / 2);
}

void ExchangeWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The window manager's frame shows as a move of the window inside it.
  if (fitted_ && !framed_ && frameGeometry().size() != size()) {
    // Set before the correction, whose own move brings another moveEvent that must not start it
    // again.
    framed_ = true;
    KeepFrameOnScreen();
  }
}

void ExchangeWindow::KeepFrameOnScreen() {
  const QRect room = screen()->availableGeometry();
  const QRect frame = frameGeometry();
  if (room.contains(frame)) return;
  // Never larger than the room, which also keeps the upper bounds of the clamps below from falling
  // under the lower ones.
  const QSize fitting = frame.size().boundedTo(room.size());
  // Takes off only what the frame has too much: a frame of 580 in a room of 560 makes the window
  // 20 lower.
  resize(size() - (frame.size() - fitting));
  // The frame's top left corner, where it keeps the whole frame inside.
  move(std::clamp(frame.x(), room.x(), room.x() + room.width() - fitting.width()),
       std::clamp(frame.y(), room.y(), room.y() + room.height() - fitting.height()));
}

const http::Hop* ExchangeWindow::Selected() const { return call_list_->CurrentHop(); }

const request::Signature* ExchangeWindow::SignatureOf(std::uint64_t call) const {
  const auto signature = signatures_.find(call);
  return signature == signatures_.end() ? nullptr : &signature->second;
}

void ExchangeWindow::OpenCompare() {
  if (!compare_window_) {
    compare_window_ = new CompareWindow(
        journal_, [this](std::uint64_t call) { return SignatureOf(call); }, this);
  }
  const http::Hop* hop = Selected();
  compare_window_->Open(hop ? hop->call : 0);
}

void ExchangeWindow::ShowSelected() {
  details_stale_ = false;
  const http::Hop* hop = Selected();
  setWindowTitle(ExchangeTitle(hop));
  const auto signature = hop ? signatures_.find(hop->call) : signatures_.end();
  hop_view_->Show(hop, signature == signatures_.end() ? nullptr : &signature->second);
  call_actions_->Show(hop, signature == signatures_.end() ? nullptr : &signature->second);
}

void ExchangeWindow::EnableSaveHar() {
  const bool empty = journal_.Hops().empty();
  save_har_->setEnabled(!empty && !har_save_);
  save_har_->setToolTip(empty ? QStringLiteral("Журнал пуст: сохранять нечего") : QString());
}

void ExchangeWindow::SearchAcross(const QString& needle) {
  needle_ = needle;
  matches_.clear();
  searched_ = 0;
  if (needle.isEmpty()) {
    search_on_.stop();
  } else {
    search_on_.start(0);
  }
}

void ExchangeWindow::SearchOn() {
  QElapsedTimer slice;
  slice.start();
  const std::deque<http::Hop>& hops = journal_.Hops();
  auto hop =
      std::upper_bound(hops.begin(), hops.end(), searched_,
                       [](std::uint64_t serial, const http::Hop& h) { return serial < h.serial; });
  for (; hop != hops.end() && slice.elapsed() < kSearchSliceMs; ++hop) {
    SearchHop(*hop, needle_, matches_);
    searched_ = hop->serial;
  }
  const bool done = hop == hops.end();
  if (!done) search_on_.start(0);
  hop_view_->FoundAcross(matches_.size(), done);
}

void ExchangeWindow::ShowMatch(std::size_t index) {
  if (index >= matches_.size()) return;
  const JournalMatch& match = matches_[index];
  // A hop the journal has dropped since the search, or the filter hides, is not shown.
  if (!call_list_->ShowHop(match.hop)) return;
  if (details_stale_) ShowSelected();
  hop_view_->ShowMatch(match);
}

}  // namespace vkprobe::exchange
