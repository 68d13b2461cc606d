/*
 * Serves calls and their hops as a two-level item model. Texts are made when a hop is added, while
 * bodies, timing figures and most sort values are looked up in the journal by serial when needed.
 * AddHop first drops rows the journal has lost, then adds the new one and has Renew rebuild the
 * call's row. An index carries 0 for a call row and the call's serial for a hop row; index,
 * parent, rowCount and RowAt all depend on this, so a call's serial must not be 0. calls_ must
 * stay in order of rising serials, because parent finds a call by binary search.
 */
#include "exchange/call_model.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <iterator>

#include "exchange/detail_text.h"
#include "exchange/har_open.h"
#include "exchange/hop_text.h"

namespace vkprobe::exchange {

namespace {

// From this status on, a failed hop keeps its code in StatusText.
constexpr int kOk = 200;

QString Time(std::chrono::system_clock::time_point at) {
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch());
  return QDateTime::fromMSecsSinceEpoch(since_epoch.count())
      .toString(QStringLiteral("HH:mm:ss.zzz"));
}

bool IsNumber(int column) {
  return column == kStatus || column == kDuration || column == kHeadSize || column == kBodySize;
}

// Only A to Z are folded, without the locale, so the bytes of UTF-8 letters outside ASCII are
// compared unchanged.
char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// An empty part is found in every text but an empty one; Shows handles an empty filter itself and
// never asks.
bool ContainsFolded(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [](char a, char b) { return Folded(a) == Folded(b); }) != text.end();
}

// A hop's line in the status tip: the service's hint for its error, and the message the hop
// failed with.
QString StatusTip(const QString& status, const HopSummary& summary, const http::Hop& hop) {
  QString tip = status;
  if (summary.api_error) {
    const std::string hint = request::ServiceErrorHint(*summary.api_error);
    if (!hint.empty()) tip += u'\n' + BytesAsText(hint);
  }
  if (!hop.error.empty()) tip += u'\n' + BytesAsText(hop.error);
  return tip;
}

}  // namespace

QStringList ColumnTitles() {
  return {QStringLiteral("Время"),        QStringLiteral("Метод"),     QStringLiteral("Адрес"),
          QStringLiteral("Статус"),       QStringLiteral("Сообщение"), QStringLiteral("Длит., мс"),
          QStringLiteral("Заголовки, Б"), QStringLiteral("Тело, Б"),   QStringLiteral("Фазы")};
}

// A failure after a code of 200 or more keeps it, so 206 gives "206, ошибка"; with a lower code,
// or -1 for none, the text is just "ошибка".
QString StatusText(const HopSummary& hop) {
  QString text;
  if (hop.status >= 0) text = QString::number(hop.status);
  if (hop.failed) {
    text = hop.status >= kOk ? text + QStringLiteral(", ошибка") : QStringLiteral("ошибка");
  }
  if (hop.api_error) {
    text += QStringLiteral(", ошибка API");
    if (!hop.api_error->code.empty()) text += u' ' + BytesAsText(hop.api_error->code);
  }
  return text;
}

// An API error's message wins even when it is empty. The pair "\r\n" is replaced before the lone
// '\n', so that it becomes one space and leaves no '\r' behind.
QString MessageText(const HopSummary& summary, const http::Hop& hop) {
  QString message = BytesAsText(summary.api_error ? summary.api_error->message : hop.error);
  message.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  message.replace(u'\n', u' ');
  return message;
}

// The timing column's text is left empty: data() supplies its phases and figures instead. The
// sizes stay blank until there is a final answer.
QStringList HopRow(const http::Hop& hop) {
  const HopSummary summary = SummarizeHop(hop);
  QStringList row(kColumnCount);
  row[kTime] = Time(hop.started) + ImportMark(hop);
  row[kMethod] = BytesAsText(hop.method);
  row[kUrl] = BytesAsText(hop.url);
  row[kStatus] = StatusText(summary);
  row[kMessage] = MessageText(summary, hop);
  row[kDuration] = MillisecondsText(hop.duration);
  if (hop.Final()) {
    row[kHeadSize] = QString::number(hop.answer_head_size);
    row[kBodySize] = QString::number(hop.body_size);
  }
  return row;
}

QStringList CallRow(const CallSummary& call, const http::Hop& last) {
  QStringList row = HopRow(last);
  if (!call.api_method.empty()) row[kMethod] = BytesAsText(call.api_method);
  return row;
}

CallModel::CallModel(const http::Journal& journal, SignatureOf signature_of)
    : journal_(journal), signature_of_(std::move(signature_of)) {}

// `hop` should be in the journal already, since Renew collects the call's hops there. Only the
// last call is compared, so a hop joins a call just while that call is the newest.
void CallModel::AddHop(const http::Hop& hop) {
  DropGoneHops();
  Row row = RowOf(hop);
  longest_ = std::max(longest_, row.phases.last_byte);
  if (calls_.empty() || calls_.back().serial != hop.call) {
    const int at = static_cast<int>(calls_.size());
    Call call;
    call.serial = hop.call;
    call.hops.push_back(std::move(row));
    // The new call is filled in before the insertion is announced, so a view that reads the row at
    // once finds its texts and its first hop in place.
    Renew(call);
    beginInsertRows({}, at, at);
    calls_.push_back(std::move(call));
    endInsertRows();
    return;
  }
  Call& call = calls_.back();
  const QModelIndex call_index = NewestCall();
  const int at = static_cast<int>(call.hops.size());
  beginInsertRows(call_index, at, at);
  call.hops.push_back(std::move(row));
  endInsertRows();
  // Renewing changes the call's own texts, not the number of rows, so it comes after endInsertRows
  // and is told by dataChanged over all columns.
  Renew(call);
  emit dataChanged(call_index, call_index.siblingAtColumn(kColumnCount - 1));
}

// Empties the list only; the journal is not touched. The scale goes back to zero with the rows it
// was taken from.
void CallModel::Clear() {
  beginResetModel();
  calls_.clear();
  longest_ = {};
  endResetModel();
}

const http::Hop* CallModel::HopAt(const QModelIndex& index) const {
  return index.isValid() ? Find(RowAt(index).serial) : nullptr;
}

QModelIndex CallModel::NewestCall() const {
  return calls_.empty() ? QModelIndex() : index(static_cast<int>(calls_.size()) - 1, 0);
}

QModelIndex CallModel::HopRowOf(std::uint64_t serial) const {
  for (std::size_t call = 0; call < calls_.size(); ++call) {
    const auto& hops = calls_[call].hops;
    for (std::size_t hop = 0; hop < hops.size(); ++hop) {
      if (hops[hop].serial == serial) {
        return index(static_cast<int>(hop), 0, index(static_cast<int>(call), 0));
      }
    }
  }
  return {};
}

// The text is tested on call rows only, so a call that matches keeps its hops in view, even those
// without the text. The kind is tested first, which spares the search through bodies for calls it
// already rules out.
bool CallModel::Shows(const QModelIndex& index, const Filter& filter) const {
  if (index.parent().isValid()) {
    return filter.kind != Filter::kNoRedirects || !RowAt(index).redirect;
  }
  if (filter.kind == Filter::kApiCalls && !calls_[index.row()].api) return false;
  return filter.text.isEmpty() || Matches(index, filter.text.toStdString());
}

QModelIndex CallModel::index(int row, int column, const QModelIndex& parent) const {
  // hasIndex asks rowCount, which gives 0 below a hop row or a column other than the first, so
  // calls_[parent.row()] is reached only for a real call row.
  if (!hasIndex(row, column, parent)) return {};
  // A hop's row knows its call by the call's serial, which stays while rows above go.
  return createIndex(row, column,
                     parent.isValid() ? static_cast<quintptr>(calls_[parent.row()].serial) : 0);
}

// Finds the call's present row from its serial: with the calls 4, 5 and 7 listed, the id 7 gives
// row 2, and row 1 once call 4 has gone. The call must still be listed. Parents are given in
// column 0, the only one rowCount gives children.
QModelIndex CallModel::parent(const QModelIndex& index) const {
  if (!index.isValid() || index.internalId() == 0) return {};
  const auto call = std::lower_bound(
      calls_.begin(), calls_.end(), index.internalId(),
      [](const Call& c, quintptr serial) { return c.serial < static_cast<std::uint64_t>(serial); });
  return createIndex(static_cast<int>(std::distance(calls_.begin(), call)), 0, quintptr{0});
}

int CallModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(calls_.size());
  if (parent.internalId() != 0 || parent.column() != 0) return 0;
  return static_cast<int>(calls_[parent.row()].hops.size());
}

int CallModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QVariant CallModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Row& row = RowAt(index);
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return row.texts[column];
    case Qt::AccessibleTextRole:
      // The timing bar is a picture; a screen reader reads its figures.
      if (column == kTiming) {
        // A row can outlast its hop until the next AddHop drops it, so Find may give null; the
        // cell's own text is used then.
        const http::Hop* hop = Find(row.serial);
        if (hop) return TimingText(*hop);
      }
      return row.texts[column];
    case Qt::ToolTipRole:
      if (column == kStatus) return row.status_tip;
      if (column == kMessage && !row.texts[kMessage].isEmpty()) return row.texts[kMessage];
      if (column == kDuration && !row.duration_tip.isEmpty()) return row.duration_tip;
      if (column == kTime && !index.parent().isValid() && calls_[index.row()].cut) {
        return QStringLiteral("Первые запросы этого вызова уже вытеснены из журнала");
      }
      if (column == kTiming) {
        const http::Hop* hop = Find(row.serial);
        if (hop) return TimingText(*hop);
      }
      return {};
    case Qt::TextAlignmentRole:
      if (IsNumber(column)) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case kOutcomeRole:
      return static_cast<int>(row.outcome);
    case kPhasesRole:
      // Whoever reads this role must take the figures in this order: connected, first byte, last
      // byte.
      return QVariantList{qlonglong(row.phases.connected.count()),
                          qlonglong(row.phases.first_byte.count()),
                          qlonglong(row.phases.last_byte.count())};
    // Numbers are sorted as numbers, since as text "1000" would come before "200". The time sorts
    // by serial, which tells apart hops begun in the same millisecond. A hop without a final
    // answer sorts as -1, below every real code.
    case kSortRole: {
      const http::Hop* hop = Find(row.serial);
      switch (column) {
        case kTime:
          return qulonglong(row.serial);
        case kStatus:
          return hop && hop->Final() ? hop->Final()->status : -1;
        case kDuration:
          return hop ? qlonglong(hop->duration.count()) : 0;
        case kHeadSize:
          return hop ? qulonglong(hop->answer_head_size) : 0;
        case kBodySize:
          return hop ? qulonglong(hop->body_size) : 0;
        case kTiming:
          return qlonglong(row.phases.last_byte.count());
        default:
          return row.texts[column];
      }
    }
    default:
      return {};
  }
}

QVariant CallModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return ColumnTitles()[section];
  if (role != Qt::ToolTipRole) return {};
  switch (section) {
    case kDuration:
      return QStringLiteral("Длительность, мс");
    case kHeadSize:
      return QStringLiteral("Размер заголовков ответа, байт");
    case kBodySize:
      return QStringLiteral("Размер тела ответа, байт");
    case kTiming:
      return QStringLiteral(
          "Соединение, ожидание первого байта и загрузка, в одном масштабе для всех строк");
    default:
      return {};
  }
}

// Hops leave from the front only, so the loop ends at the first call that keeps one. With 8 the
// oldest serial held, a call with the hops 6, 7 and 8 has `gone` 2: rows 0 to 1 are removed and
// the call is marked as cut. An empty journal makes `oldest` 0, and nothing is dropped.
void CallModel::DropGoneHops() {
  const std::deque<http::Hop>& hops = journal_.Hops();
  const std::uint64_t oldest = hops.empty() ? 0 : hops.front().serial;
  bool dropped = false;
  while (!calls_.empty()) {
    Call& call = calls_.front();
    const auto kept = std::find_if(call.hops.begin(), call.hops.end(),
                                   [&](const Row& row) { return row.serial >= oldest; });
    const int gone = static_cast<int>(std::distance(call.hops.begin(), kept));
    if (gone == 0) break;
    dropped = true;
    if (kept == call.hops.end()) {
      // Removing the call's row takes its hops with it, so they need no announcement of their own.
      beginRemoveRows({}, 0, 0);
      calls_.pop_front();
      endRemoveRows();
      continue;
    }
    const QModelIndex call_index = index(0, 0);
    beginRemoveRows(call_index, 0, gone - 1);
    call.hops.erase(call.hops.begin(), kept);
    endRemoveRows();
    // Set before Renew, which reads it to put the mark before the time.
    call.cut = true;
    Renew(call);
    emit dataChanged(call_index, call_index.siblingAtColumn(kColumnCount - 1));
    break;
  }
  if (!dropped) return;
  // A maximum can't be lowered by taking a value out, so it is worked out again from the rows that
  // are left.
  longest_ = {};
  for (const Call& call : calls_) {
    for (const Row& row : call.hops) longest_ = std::max(longest_, row.phases.last_byte);
  }
}

// Rebuilds the call's row from the journal's hops, and leaves it alone when none are there. The
// caller announces the change. As the whole row is replaced each time, the "… " mark is never
// added twice and no old duration tip remains.
void CallModel::Renew(Call& call) {
  std::vector<const http::Hop*> hops;
  for (const http::Hop& hop : journal_.Hops()) {
    if (hop.call == call.serial) hops.push_back(&hop);
  }
  if (hops.empty()) return;
  const CallSummary summary = SummarizeCall(hops, signature_of_(call.serial));
  call.api = summary.api;
  call.row = RowOf(*hops.back());
  call.row.texts = CallRow(summary, *hops.back());
  if (call.cut) call.row.texts[kTime].prepend(QStringLiteral("… "));
  // The duration column shows the last hop's time alone, so for a call of several hops the tip
  // gives the whole call's.
  if (hops.size() > 1) {
    call.row.duration_tip =
        QStringLiteral("Вызов целиком: %1 мс").arg(MillisecondsText(summary.total));
  }
}

CallModel::Row CallModel::RowOf(const http::Hop& hop) const {
  const HopSummary summary = SummarizeHop(hop);
  Row row;
  row.serial = hop.serial;
  row.texts = HopRow(hop);
  row.status_tip = StatusTip(row.texts[kStatus], summary, hop);
  row.outcome = summary.outcome;
  row.phases = PhasesOf(hop);
  row.redirect = summary.outcome == Outcome::kRedirect;
  return row;
}

// Needs the journal's serials in rising order. The result points into the journal, so look it up
// again after the journal changes instead of keeping it.
const http::Hop* CallModel::Find(std::uint64_t serial) const {
  const std::deque<http::Hop>& hops = journal_.Hops();
  const auto hop =
      std::lower_bound(hops.begin(), hops.end(), serial,
                       [](const http::Hop& h, std::uint64_t s) { return h.serial < s; });
  return hop != hops.end() && hop->serial == serial ? &*hop : nullptr;
}

// `index` must be valid. A hop's own row number counts within its call, so the call is found
// through parent first.
const CallModel::Row& CallModel::RowAt(const QModelIndex& index) const {
  if (index.internalId() == 0) return calls_[index.row()].row;
  return calls_[parent(index).row()].hops[index.row()];
}

// `index` must be a call's row, as its row number is used on calls_ directly. The call's method is
// tested apart from the hops because it may be the API method, which no hop row holds.
bool CallModel::Matches(const QModelIndex& index, std::string_view text) const {
  const Call& call = calls_[index.row()];
  if (ContainsFolded(call.row.texts[kMethod].toStdString(), text)) return true;
  for (const Row& row : call.hops) {
    for (const int column : {kMethod, kUrl, kStatus, kMessage}) {
      if (ContainsFolded(row.texts[column].toStdString(), text)) return true;
    }
    const http::Hop* hop = Find(row.serial);
    // A hop gone from the journal can still match by its row's texts, but not by its bodies.
    if (!hop) continue;
    const std::string_view sent = hop->request;
    // Skips the request's head, so only its body is searched. The min keeps substr from throwing
    // when head_size is beyond the end: 300 against a request of 120 bytes gives an empty body.
    if (ContainsFolded(sent.substr(std::min(hop->head_size, sent.size())), text) ||
        ContainsFolded(hop->body, text)) {
      return true;
    }
  }
  return false;
}

}  // namespace vkprobe::exchange
