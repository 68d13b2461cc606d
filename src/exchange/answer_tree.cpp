/*
 * Shows an answer's outline in a two-column tree view. Show picks the parser by the body's format,
 * builds an Outline over its own copy of the body and hands it to an item model; where no tree can
 * be built, a note gives the reason. The outline's views point into body_, so the model must be
 * gone before body_ changes, and Show therefore starts with Clear. The copy buttons turn the
 * view's current row back into a node and put its value or its path on the clipboard.
 */
#include "exchange/answer_tree.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <optional>

#include "exchange/answer_outline.h"
#include "exchange/detail_text.h"
#include "exchange/hop_text.h"
#include "request/answer_view.h"
#include "ui/box_frame.h"
#include "ui/qt_text.h"

namespace vkprobe::exchange {

namespace {

// A cell shows this much of a long value; copying takes all of it.
constexpr std::size_t kShownBytes = 256;

QString Shown(std::string_view bytes) {
  if (bytes.size() <= kShownBytes) return BytesAsText(bytes);
  // Steps back while the first byte left out is a UTF-8 continuation byte, so that no character is
  // split. With a two-byte letter at bytes 255 and 256 the cut moves from 256 to 255.
  std::size_t cut = kShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
  return BytesAsText(bytes.substr(0, cut)) + u'…';
}

}  // namespace

// The outline as rows: a node's internal id is its number plus one, 0 being the root above it.
class OutlineModel : public QAbstractItemModel {
 public:
  explicit OutlineModel(Outline outline) : outline_(std::move(outline)) {}

  const Outline& Of() const { return outline_; }
  // Needs a valid index: an invalid one has the id 0, and 0 - 1 comes out as kTop, which is no
  // node.
  std::uint32_t NodeOf(const QModelIndex& index) const {
    return static_cast<std::uint32_t>(index.internalId() - 1);
  }

  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    // hasIndex checks the row and column against rowCount and columnCount, so Child below is asked
    // for a row that exists.
    if (!hasIndex(row, column, parent)) return {};
    const std::uint32_t node =
        parent.isValid() ? outline_.Child(NodeOf(parent), static_cast<std::size_t>(row)) : 0;
    return createIndex(row, column, quintptr{node} + 1);
  }
  QModelIndex parent(const QModelIndex& index) const override {
    if (!index.isValid()) return {};
    const std::uint32_t parent = outline_.At(NodeOf(index)).parent;
    if (parent == Outline::kTop) return {};
    // A parent is given in column 0, where rowCount lets children hang, and its row is read from
    // its own node.
    return createIndex(static_cast<int>(outline_.At(parent).row), 0, quintptr{parent} + 1);
  }
  int rowCount(const QModelIndex& parent) const override {
    if (!parent.isValid()) return outline_.Size() > 0 ? 1 : 0;
    // By Qt's convention the children belong to the first column; the value's cell has none.
    if (parent.column() != 0) return 0;
    return static_cast<int>(outline_.At(NodeOf(parent)).child_count);
  }
  int columnCount(const QModelIndex&) const override { return 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const Outline::Node& node = outline_.At(NodeOf(index));
    if (index.column() == 0) return Name(node);
    // A container shows how many children it has: an object of three members `{3}`, an array of
    // three `[3]`.
    if (node.kind == Outline::Kind::kObject) return QStringLiteral("{%1}").arg(node.child_count);
    if (node.kind == Outline::Kind::kArray) return QStringLiteral("[%1]").arg(node.child_count);
    // The value of such an element is its whole markup, too much for a cell; its children show the
    // content.
    if (node.kind == Outline::Kind::kElement && !node.text_only) return QString();
    return Shown(node.value);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? QStringLiteral("Имя") : QStringLiteral("Значение");
  }

 private:
  QString Name(const Outline::Node& node) const {
    switch (node.kind) {
      case Outline::Kind::kAttribute:
        return u'@' + Shown(node.name);
      case Outline::Kind::kText:
        return QStringLiteral("текст");
      default:
        break;
    }
    // The top node is settled before the code below reads its parent, as kTop is not a node. An
    // XML root has a name; a top JSON value has none and gets a fixed word.
    if (node.parent == Outline::kTop && !node.name.empty()) return Shown(node.name);
    if (node.parent == Outline::kTop) return QStringLiteral("ответ");
    if (outline_.At(node.parent).kind == Outline::Kind::kArray) return QString::number(node.row);
    if (node.kind == Outline::Kind::kElement) return Shown(node.name);
    return Shown(node.name.substr(1, node.name.size() - 2));  // a member's name, unquoted
  }

  Outline outline_;
};

AnswerTree::AnswerTree(QWidget* parent) : QWidget(parent) {
  note_ = new QLabel;
  note_->setObjectName(QStringLiteral("answer_tree_note"));
  note_->setWordWrap(true);
  view_ = new QTreeView;
  view_->setObjectName(QStringLiteral("answer_tree"));
  view_->setAccessibleName(QStringLiteral("Дерево ответа"));
  // Lets the view take one height for all rows instead of measuring each one of a large answer.
  view_->setUniformRowHeights(true);
  ui::FrameOnDevicePixels(*view_);
  const auto button = [](const QString& text, const char* name) {
    auto* made = new QPushButton(text);
    made->setObjectName(QLatin1String(name));
    return made;
  };
  expand_all_ = button(QStringLiteral("Развернуть всё"), "answer_tree_expand_all");
  collapse_all_ = button(QStringLiteral("Свернуть всё"), "answer_tree_collapse_all");
  copy_value_ = button(QStringLiteral("Копировать значение"), "answer_tree_copy_value");
  copy_path_ = button(QStringLiteral("Копировать путь"), "answer_tree_copy_path");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* each : {expand_all_, collapse_all_, copy_value_, copy_path_}) {
    buttons->addWidget(each);
  }
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The widgets were made without a parent; the layouts hand them to this widget, which then
  // deletes them.
  layout->addWidget(note_);
  layout->addLayout(buttons);
  layout->addWidget(view_);
  // The names' column follows the rows open, deeper ones indented further; the view measures
  // only the rows it shows.
  const auto fit_names = [this] { view_->resizeColumnToContents(0); };
  connect(view_, &QTreeView::expanded, this, fit_names);
  connect(view_, &QTreeView::collapsed, this, fit_names);
  // Fitted once, not once for each of the rows a large answer opens.
  connect(expand_all_, &QPushButton::clicked, this, [this, fit_names] {
    {
      // Lives to the end of the inner braces, so the view's signals are back on before the column
      // is fitted.
      const QSignalBlocker blocked(view_);
      view_->expandAll();
    }
    fit_names();
  });
  connect(collapse_all_, &QPushButton::clicked, this, [this, fit_names] {
    {
      const QSignalBlocker blocked(view_);
      view_->collapseAll();
    }
    fit_names();
  });
  connect(copy_value_, &QPushButton::clicked, this, &AnswerTree::CopyValue);
  connect(copy_path_, &QPushButton::clicked, this, &AnswerTree::CopyPath);
  // Starts in the state Clear leaves: the buttons stay disabled until Show has a tree.
  Clear();
}

// Members are destroyed before child widgets, so model_ goes while view_ still exists; the view
// has to let go of it first.
AnswerTree::~AnswerTree() { view_->setModel(nullptr); }

// Goes from the user to the used: the view drops the model, the model is destroyed, and then the
// text its outline points into is cleared.
void AnswerTree::Clear() {
  view_->setModel(nullptr);
  model_.reset();
  body_.clear();
  note_->hide();
  view_->hide();
  for (QPushButton* each : {expand_all_, collapse_all_, copy_value_, copy_path_}) {
    each->setEnabled(false);
  }
}

bool AnswerTree::Show(const http::Hop& hop) {
  Clear();
  const auto why_none = [this](const QString& why) {
    note_->setText(why);
    note_->show();
    return false;
  };
  // A body of exactly 1 MiB still gets a tree. This check and the next come before the copy, so a
  // body refused here is not copied.
  if (hop.body.size() > kMaxTreeAnswer) {
    return why_none(QStringLiteral("Дерево строится для ответов до 1 МиБ, а в этом %1 байт: "
                                   "он показан текстом.")
                        .arg(hop.body.size()));
  }
  if (hop.BodyCut()) {
    return why_none(QStringLiteral("Тело сохранено не целиком: дерево не строится."));
  }
  // The parsers below are given body_, not hop.body, since the outline keeps views into what it
  // was given.
  body_ = hop.body;
  std::optional<Outline> outline;
  switch (request::FormatOf(body_, request::ContentTypeOf(hop))) {
    case request::Format::kJson:
      outline = Outline::OfJson(body_);
      break;
    case request::Format::kJsonp:
      // Relies on FormatOf naming kJsonp just for a body that SplitJsonp can split. The outline
      // starts at the JSON inside the call, so the callback's name is in no path.
      outline = Outline::OfJson(request::SplitJsonp(body_)->json);
      break;
    case request::Format::kXml:
      outline = Outline::OfXml(body_);
      break;
    case request::Format::kOther:
      break;
  }
  // Reached for kOther, and also when the parser rejects a body that was taken for JSON or XML;
  // both get the same note.
  if (!outline) {
    body_.clear();
    return why_none(QStringLiteral("Ответ — не JSON и не XML: дерева нет, он показан текстом."));
  }
  model_ = std::make_unique<OutlineModel>(std::move(*outline));
  view_->setModel(model_.get());
  view_->expand(model_->index(0, 0, {}));
  // With the top row current the copy buttons have something to copy at once.
  view_->setCurrentIndex(model_->index(0, 0, {}));
  view_->resizeColumnToContents(0);
  view_->show();
  for (QPushButton* each : {expand_all_, collapse_all_, copy_value_, copy_path_}) {
    each->setEnabled(true);
  }
  return true;
}

void AnswerTree::CopyValue() {
  const QModelIndex current = view_->currentIndex();
  if (!model_ || !current.isValid()) return;
  // Both cells of a row carry the same id, so it does not matter which is current. For an object,
  // an array or an element with child elements, the value is its whole source text, though the
  // cell shows a count or nothing.
  const Outline::Node& node = model_->Of().At(model_->NodeOf(current));
  QGuiApplication::clipboard()->setText(TextKeepingControls(node.value));
}

void AnswerTree::CopyPath() {
  const QModelIndex current = view_->currentIndex();
  if (!model_ || !current.isValid()) return;
  QGuiApplication::clipboard()->setText(ui::ToQString(model_->Of().Path(model_->NodeOf(current))));
}

}  // namespace vkprobe::exchange
