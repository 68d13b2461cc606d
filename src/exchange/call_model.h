// The exchange list's model over the client's journal: a row for each call, newest last, with
// a row for each of its hops below it. A call's row shows its last hop, the one the details,
// "Копировать URL" and the timing line act on, under the call's API method. The texts are
// made once, when a hop ends; the colours are the view's.
#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "exchange/call_summary.h"
#include "http/journal.h"
#include "request/sign.h"

namespace vkprobe::exchange {

enum Column {
  kTime,
  kMethod,
  kUrl,
  kStatus,
  kMessage,
  kDuration,
  kHeadSize,
  kBodySize,
  kTiming,
  kColumnCount
};
QStringList ColumnTitles();

// What the data of a row holds besides its texts.
enum Role {
  kSortRole = Qt::UserRole,  // the column's value to sort by
  kOutcomeRole,              // Outcome of the row's hop, in every column
  kPhasesRole,               // Phases of the row's hop, in the timing column
};

// The status column's text: the code, "ошибка" for a hop that failed of its own, and the
// service's error after it.
QString StatusText(const HopSummary& hop);
// The message column's text: the service's error message, else the one the hop failed with,
// on one line.
QString MessageText(const HopSummary& summary, const http::Hop& hop);
QStringList HopRow(const http::Hop& hop);
// `last` is the call's last hop so far.
QStringList CallRow(const CallSummary& call, const http::Hop& last);

// Which rows the filter lets show. `text` is searched in a row's method, address, status and
// message, and in its hop's request and answer bodies (a call's in any of its hops); ASCII
// letters match in either case, every other byte as it is.
struct Filter {
  enum Kind { kAll, kApiCalls, kNoRedirects };
  Kind kind = kAll;
  QString text;
};

class CallModel : public QAbstractItemModel {
 public:
  using SignatureOf = std::function<const request::Signature*(std::uint64_t call)>;

  // `journal` outlives the model.
  CallModel(const http::Journal& journal, SignatureOf signature_of);

  // Drops the rows of the hops the journal no longer holds, then adds `hop`'s row below its
  // call's (a new call's row goes last) and renews the call's row.
  void AddHop(const http::Hop& hop);
  void Clear();

  // The journal's hop behind `index`: a hop row's own, a call row's last; null for none.
  const http::Hop* HopAt(const QModelIndex& index) const;
  // The newest call's row (invalid when there is none).
  QModelIndex NewestCall() const;
  // The row of the hop `serial` below its call's (invalid when the journal no longer holds it).
  QModelIndex HopRowOf(std::uint64_t serial) const;
  bool Shows(const QModelIndex& index, const Filter& filter) const;
  // The longest hop listed, from start to its last phase's end: the timing bars' scale.
  std::chrono::microseconds Longest() const { return longest_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    std::uint64_t serial = 0;  // of the hop shown
    QStringList texts;
    QString status_tip;
    QString duration_tip;
    Outcome outcome = Outcome::kNone;
    Phases phases;
    bool redirect = false;  // a hop the client followed as a redirect
  };
  struct Call {
    std::uint64_t serial = 0;
    bool api = false;
    bool cut = false;  // its first hops have left the journal
    Row row;
    std::deque<Row> hops;
  };

  void DropGoneHops();
  void Renew(Call& call);
  Row RowOf(const http::Hop& hop) const;
  const http::Hop* Find(std::uint64_t serial) const;
  const Row& RowAt(const QModelIndex& index) const;
  bool Matches(const QModelIndex& index, std::string_view text) const;

  const http::Journal& journal_;
  SignatureOf signature_of_;
  std::deque<Call> calls_;
  std::chrono::microseconds longest_{0};
};

}  // namespace vkprobe::exchange
