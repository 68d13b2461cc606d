#include "exchange/exchange_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "exchange/hop_text.h"
#include "ui/taskbar.h"
#include "ui/window_font.h"

namespace vkprobe::exchange {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 540;

}  // namespace

ExchangeWindow::ExchangeWindow(http::Journal& journal)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      journal_(journal) {
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("Обмен с сервером"));
  setFont(ui::WindowFont());
  resize(kWidth, kHeight);

  hop_list = new QTreeWidget;
  hop_list->setColumnCount(kColumnCount);
  hop_list->setHeaderLabels(ColumnTitles());
  hop_list->setRootIsDecorated(false);
  hop_list->setUniformRowHeights(true);
  hop_list->setSelectionMode(QAbstractItemView::SingleSelection);
  hop_list->header()->setStretchLastSection(false);
  hop_list->header()->setSectionResizeMode(kUrl, QHeaderView::Stretch);

  details = new HopView;

  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(hop_list);
  splitter->addWidget(details);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Запросы к серверу и ответы, последний внизу:")));
  layout->addWidget(splitter);

  connect(hop_list, &QTreeWidget::currentItemChanged, this, [this] {
    details_stale_ = true;
    // Hidden, the view lets go of the hop it showed, which the journal may drop.
    if (isVisible()) {
      ShowSelected();
    } else {
      details->Show(nullptr, nullptr);
    }
  });

  for (const http::Hop& hop : journal_.Hops()) AddRow(hop);
  if (hop_list->topLevelItemCount() > 0) {
    hop_list->setCurrentItem(hop_list->topLevelItem(hop_list->topLevelItemCount() - 1));
  }
  journal_.OnHopEnded([this](const http::Hop& hop) { HopEnded(hop); });
}

ExchangeWindow::~ExchangeWindow() {
  journal_.OnHopEnded(nullptr);
  // The list emits while the base class deletes it, when nothing of this class is left.
  hop_list->disconnect(this);
}

void ExchangeWindow::Open() {
  show();
  raise();
  activateWindow();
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

void ExchangeWindow::AddRow(const http::Hop& hop) {
  auto* item = new QTreeWidgetItem(RowOf(hop));
  for (const int column : {kStatus, kDuration, kSize}) {
    item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (!hop.error.empty()) item->setToolTip(kStatus, BytesAsText(hop.error));
  hop_list->addTopLevelItem(item);
}

void ExchangeWindow::HopEnded(const http::Hop& hop) {
  std::erase_if(signatures_,
                [&](const auto& entry) { return entry.first < journal_.Hops().front().call; });
  // The journal has dropped its oldest hop when it was full; the rows follow it.
  if (hop_list->topLevelItemCount() == static_cast<int>(http::Journal::kMaxHops)) {
    delete hop_list->takeTopLevelItem(0);
  }
  AddRow(hop);
  QTreeWidgetItem* newest = hop_list->topLevelItem(hop_list->topLevelItemCount() - 1);
  hop_list->setCurrentItem(newest);
  hop_list->scrollToItem(newest);
}

const http::Hop* ExchangeWindow::Selected() const {
  const int row = hop_list->indexOfTopLevelItem(hop_list->currentItem());
  if (row < 0 || row >= static_cast<int>(journal_.Hops().size())) return nullptr;
  return &journal_.Hops()[static_cast<std::size_t>(row)];
}

void ExchangeWindow::ShowSelected() {
  details_stale_ = false;
  const http::Hop* hop = Selected();
  const auto signature = hop ? signatures_.find(hop->call) : signatures_.end();
  details->Show(hop, signature == signatures_.end() ? nullptr : &signature->second);
}

}  // namespace vkprobe::exchange
