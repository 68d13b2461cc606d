#include "exchange/exchange_window.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "error.h"
#include "exchange/har_open.h"
#include "exchange/history.h"
#include "exchange/hop_text.h"
#include "request/session_mask.h"
#include "ui/file_dialog.h"
#include "ui/qt_text.h"
#include "ui/taskbar.h"

namespace vkprobe::exchange {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 540;

// A shortcut anywhere in `window`, for each of `keys`.
QShortcut* WindowShortcut(QWidget* window, std::initializer_list<QKeySequence> keys) {
  auto* shortcut = new QShortcut(window);
  shortcut->setKeys(keys);
  return shortcut;
}

}  // namespace

ExchangeWindow::ExchangeWindow(http::Journal& journal)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      journal_(journal) {
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("Обмен с сервером"));
  // The system font, unlike the main and login windows, whose layout is fixed to theirs.
  resize(kWidth, kHeight);

  hop_list = new CallList(journal_, [this](std::uint64_t call) -> const request::Signature* {
    const auto signature = signatures_.find(call);
    return signature == signatures_.end() ? nullptr : &signature->second;
  });
  hop_list->setAccessibleName(QStringLiteral("Список вызовов и их запросов"));
  filter = new QComboBox;
  // In the order of CallList::Filter.
  filter->addItems({QStringLiteral("Все"), QStringLiteral("Только вызовы API"),
                    QStringLiteral("Без перенаправлений")});
  filter->setAccessibleName(QStringLiteral("Фильтр списка вызовов"));
  auto* filter_label = new QLabel(QStringLiteral("&Фильтр:"));
  filter_label->setBuddy(filter);
  follow_newest = new QCheckBox(QStringLiteral("Следить за новы&ми"));
  follow_newest->setChecked(true);
  follow_newest->setAccessibleName(QStringLiteral("Следить за новыми вызовами"));
  clear = new QPushButton(QStringLiteral("&Очистить"));
  clear->setAccessibleName(QStringLiteral("Очистить журнал обмена"));
  save_har = new QPushButton(QStringLiteral("Сохранить как &HAR…"));
  save_har->setAccessibleName(QStringLiteral("Сохранить журнал обмена как HAR"));
  har_with_session = new QCheckBox(QStringLiteral("вк&лючая сессию"));
  har_with_session->setAccessibleName(QStringLiteral("Сохранять в HAR сессию открытой"));
  har_progress = new QLabel;
  har_progress->hide();

  details = new HopView;

  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(hop_list);
  splitter->addWidget(details);
  splitter->setStretchFactor(1, 2);
  auto* list_controls = new QHBoxLayout;
  list_controls->addWidget(filter_label);
  list_controls->addWidget(filter);
  list_controls->addWidget(follow_newest);
  list_controls->addStretch();
  list_controls->addWidget(clear);
  auto* export_controls = new QHBoxLayout;
  export_controls->addWidget(har_progress);
  export_controls->addStretch();
  export_controls->addWidget(HarOpening(*this, journal_));
  export_controls->addWidget(har_with_session);
  export_controls->addWidget(save_har);
  auto* list_label = new QLabel(QStringLiteral("Запросы к серверу и ответы, последний &внизу:"));
  list_label->setBuddy(hop_list);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(list_controls);
  layout->addWidget(list_label);
  layout->addWidget(splitter);
  layout->addWidget(HistoryBox(journal_, UserHistoryPath()), 0, Qt::AlignLeft);
  layout->addLayout(export_controls);

  connect(hop_list, &QTreeWidget::currentItemChanged, this, [this] {
    details_stale_ = true;
    // Hidden, the view lets go of the hop it showed, which the journal may drop.
    if (isVisible()) {
      ShowSelected();
    } else {
      details->Show(nullptr, nullptr);
    }
  });
  connect(filter, &QComboBox::currentIndexChanged, this,
          [this](int index) { hop_list->SetFilter(static_cast<CallList::Filter>(index)); });
  connect(follow_newest, &QCheckBox::toggled, this, [this](bool on) {
    if (on) ShowNewest();
  });
  connect(clear, &QPushButton::clicked, this, &ExchangeWindow::Clear);
  connect(save_har, &QPushButton::clicked, this, &ExchangeWindow::SaveHar);

  connect(WindowShortcut(this, {Qt::Key_Escape, Qt::CTRL | Qt::Key_W}), &QShortcut::activated, this,
          &QWidget::close);
  connect(WindowShortcut(this, {Qt::CTRL | Qt::Key_Tab}), &QShortcut::activated, this,
          [this] { SwitchTab(1); });
  connect(WindowShortcut(
              this, {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::CTRL | Qt::SHIFT | Qt::Key_Tab}),
          &QShortcut::activated, this, [this] { SwitchTab(-1); });
  connect(WindowShortcut(this, {Qt::CTRL | Qt::SHIFT | Qt::Key_C}), &QShortcut::activated,
          details->copy_curl, &QPushButton::click);

  for (const http::Hop& hop : journal_.Hops()) hop_list->AddHop(hop);
  ShowNewest();
  journal_.OnHopEnded([this](const http::Hop& hop) { HopEnded(hop); });
}

ExchangeWindow::~ExchangeWindow() {
  journal_.OnHopEnded(nullptr);
  // The list emits while the base class deletes it, when nothing of this class is left.
  hop_list->disconnect(this);
}

void ExchangeWindow::Open() {
  if (!fitted_) FitToScreen();
  ui::BringBack(*this);
}

void ExchangeWindow::SignedCall(std::uint64_t call, request::Signature signature) {
  signatures_.insert_or_assign(call, std::move(signature));
}

void ExchangeWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The main window's entry stands for the program, as for the login window.
  QTimer::singleShot(0, this, [this] { ui::KeepOffTaskbar(*this); });
  if (details_stale_) ShowSelected();
}

void ExchangeWindow::HopEnded(const http::Hop& hop) {
  std::erase_if(signatures_,
                [&](const auto& entry) { return entry.first < journal_.Hops().front().call; });
  QTreeWidgetItem* current = hop_list->currentItem();
  // A row the filter hides is no place the user keeps the view at.
  const bool follow = follow_newest->isChecked() &&
                      (!current || current->isHidden() || current == hop_list->NewestShownCall());
  const http::Hop* shown = Selected();
  const std::uint64_t shown_serial = shown ? shown->serial : 0;
  hop_list->AddHop(hop);
  if (follow) {
    ShowNewest();
  } else if (current == hop_list->currentItem()) {
    // A call's row shows its last hop, which may now be another.
    shown = Selected();
    if ((shown ? shown->serial : 0) != shown_serial) {
      details_stale_ = true;
      if (isVisible()) ShowSelected();
    }
  }
}

void ExchangeWindow::ShowNewest() {
  QTreeWidgetItem* newest = hop_list->NewestShownCall();
  if (!newest) return;
  if (hop_list->currentItem() == newest) {
    details_stale_ = true;
    if (isVisible()) ShowSelected();
  } else {
    hop_list->setCurrentItem(newest);
  }
  hop_list->scrollToItem(newest);
}

void ExchangeWindow::Clear() {
  journal_.Clear();
  signatures_.clear();
  hop_list->clear();
  details_stale_ = true;
  if (isVisible()) ShowSelected();
}

void ExchangeWindow::SaveHar() {
  const std::optional<std::string> path =
      ui::SaveFileName(this, QStringLiteral("Сохранить как HAR"));
  if (!path) return;
  save_har->setEnabled(false);
  clear->setEnabled(false);
  har_save_ = std::make_unique<HarSave>(
      *path, journal_,
      har_with_session->isChecked() ? std::nullopt : std::optional(request::kSessionMask),
      [this](std::size_t written, std::size_t hops) {
        har_progress->setText(QStringLiteral("Сохранение HAR: %1 из %2").arg(written).arg(hops));
        har_progress->setVisible(written < hops);
      },
      [this](const std::string& error) { HarSaved(error); });
}

void ExchangeWindow::HarSaved(const std::string& error) {
  // Told by the save itself, which goes once it has finished telling.
  har_save_.release()->deleteLater();
  har_progress->hide();
  save_har->setEnabled(true);
  clear->setEnabled(true);
  if (!error.empty()) throw Error(error);
}

void ExchangeWindow::FitToScreen() {
  fitted_ = true;
  const QRect room = screen()->availableGeometry();
  const QSize size = QSize(kWidth, kHeight).boundedTo(room.size());
  resize(size);
  move(room.x() + (room.width() - size.width()) / 2,
       room.y() + (room.height() - size.height()) / 2);
}

void ExchangeWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The window manager's frame shows as a move of the window inside it.
  if (fitted_ && !framed_ && frameGeometry().size() != size()) {
    framed_ = true;
    KeepFrameOnScreen();
  }
}

void ExchangeWindow::KeepFrameOnScreen() {
  const QRect room = screen()->availableGeometry();
  const QRect frame = frameGeometry();
  if (room.contains(frame)) return;
  const QSize fitting = frame.size().boundedTo(room.size());
  resize(size() - (frame.size() - fitting));
  // The frame's top left corner, where it keeps the whole frame inside.
  move(std::clamp(frame.x(), room.x(), room.x() + room.width() - fitting.width()),
       std::clamp(frame.y(), room.y(), room.y() + room.height() - fitting.height()));
}

void ExchangeWindow::SwitchTab(int step) {
  const int count = details->tabs->count();
  details->tabs->setCurrentIndex((details->tabs->currentIndex() + step + count) % count);
}

const http::Hop* ExchangeWindow::Selected() const {
  return hop_list->HopOf(hop_list->currentItem());
}

void ExchangeWindow::ShowSelected() {
  details_stale_ = false;
  const http::Hop* hop = Selected();
  setWindowTitle(ExchangeTitle(hop));
  const auto signature = hop ? signatures_.find(hop->call) : signatures_.end();
  details->Show(hop, signature == signatures_.end() ? nullptr : &signature->second);
}

}  // namespace vkprobe::exchange
