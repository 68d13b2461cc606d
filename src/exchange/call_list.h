// The exchange window's list of calls with their hops, over CallModel: sortable by a header
// click (a second click reverses), columns shown or hidden from the header's menu, filtered,
// and following the newest call while that is on and the user has not chosen another row.
//
// The current row is always one the list shows: when the filter hides it, nothing is chosen;
// when its hop leaves the journal, nothing is chosen and the list says the row was lost, in
// place of moving the choice silently to a neighbour.
#pragma once

#include <QSize>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <cstdint>
#include <functional>

#include "exchange/call_model.h"
#include "http/journal.h"

namespace vkprobe::exchange {

class CallList : public QTreeView {
  Q_OBJECT

 public:
  // `journal` outlives the list.
  CallList(const http::Journal& journal, CallModel::SignatureOf signature_of);

  void AddHop(const http::Hop& hop);
  void Clear();
  void SetFilter(const Filter& filter);
  // On, it goes to the newest call shown at once.
  void SetFollow(bool on);

  // The journal's hop behind the current row (a call's row: its last); null for none.
  const http::Hop* CurrentHop() const;
  // Makes the row of the hop `serial` current and scrolls it into view; false when the list
  // does not show it.
  bool ShowHop(std::uint64_t serial);
  // Room for every column shown, the address's for an address of a loopback port.
  QSize sizeHint() const override;
  // Hides the columns that matter least until the rest fit in `width`; the header's menu shows
  // them again.
  void FitColumns(int width);

 signals:
  // The hop behind the current row is another one, or none.
  void CurrentHopChanged();
  // The chosen row has left the journal (true), or the user has chosen again (false).
  void LostChanged(bool lost);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Shown;

  // Runs `change` on the model and keeps the current row where it was, or none.
  void KeepCurrent(const std::function<void()>& change);
  QModelIndex NewestShownCall() const;
  void GoToNewest();
  // Tells of a change of the hop behind the current row.
  void Announce();
  void ShowColumnMenu(const QPoint& at);
  // Shows or hides `column`, the tree's branches in the first column shown.
  void ShowColumn(int column, bool on);

  CallModel model_;
  Shown* shown_;
  bool follow_ = true;
  bool lost_ = false;
  bool keeping_ = false;  // the model is being changed, and the current row moves by itself
  bool repaletting_ = false;
  std::uint64_t announced_ = 0;  // the serial of the hop last told of; 0 for none
};

}  // namespace vkprobe::exchange
