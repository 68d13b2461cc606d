// The exchange window's list: a row for each call in the client's journal, newest last, with a
// row for each of its hops below it; status coloured for the palette in use, and a filter.
// The texts of the rows are functions of their own, for the tests.
#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "exchange/call_summary.h"
#include "http/journal.h"
#include "request/sign.h"

namespace vkprobe::exchange {

enum Column { kTime, kMethod, kUrl, kStatus, kDuration, kHeadSize, kBodySize, kColumnCount };
QStringList ColumnTitles();
QStringList HopRow(const http::Hop& hop);
// `first` is the call's first hop.
QStringList CallRow(const CallSummary& call, const http::Hop& first);
// The status column's text: the code, "ошибка" for a hop that got none, and the service's
// error object after the code.
QString StatusText(const HopSummary& hop);
// The status column's tip: the status whole, the hint for the service's error, and the message
// the hop failed with.
QString StatusTip(const QString& status, const HopSummary& summary, const http::Hop& hop);
// Readable on the palette's base colour, light or dark; the text colour for kNone.
QColor StatusColour(Outcome outcome, const QPalette& palette);

class CallList : public QTreeWidget {
 public:
  // In the order the window's filter box offers them.
  enum Filter { kAll, kApiCalls, kNoRedirects };
  using SignatureOf = std::function<const request::Signature*(std::uint64_t call)>;

  // `journal` outlives the list.
  CallList(const http::Journal& journal, SignatureOf signature_of);

  // Drops the rows of the hops the journal no longer holds, then adds `hop`'s row below its
  // call's (a new call's row goes last) and renews the call's row.
  void AddHop(const http::Hop& hop);
  // The journal's hop behind `row`: a hop row's own, a call row's last; null for none.
  const http::Hop* HopOf(const QTreeWidgetItem* row) const;
  // The newest call's row; null when the list is empty.
  QTreeWidgetItem* NewestCall() const;
  // The newest call row the filter lets show; null when it hides them all.
  QTreeWidgetItem* NewestShownCall() const;
  void SetFilter(Filter filter);

 private:
  void DropGoneHops();
  void Renew(QTreeWidgetItem& call_row);
  void ApplyFilter(QTreeWidgetItem& row) const;

  const http::Journal& journal_;
  SignatureOf signature_of_;
  Filter filter_ = kAll;
};

}  // namespace vkprobe::exchange
