// The exchange window "Обмен с сервером": every hop the HTTP client put on the wire, newest
// last, and for the selected hop the request as sent, the answer head, the answer body, the
// signature of an API post laid open (the secret masked), and "copy as curl".
//
// It lists the hops already in the client's journal and follows it as hops end, moving to the
// newest. The main window creates it hidden and shows it on demand.
#pragma once

#include <QTreeWidget>
#include <QWidget>
#include <cstdint>
#include <map>

#include "exchange/hop_view.h"
#include "http/journal.h"
#include "request/sign.h"

namespace vkprobe::exchange {

class ExchangeWindow : public QWidget {
 public:
  // Takes over the journal's hop listener until the window goes; `journal` outlives it. A
  // window of its own, as the login window is, so that either can come to the front; its
  // owner deletes it.
  explicit ExchangeWindow(http::Journal& journal);
  ~ExchangeWindow() override;

  // Shows the window in front.
  void Open();

  // The signature of the API post that goes out as the journal's call `call`: the hops of
  // that call show it.
  void SignedCall(std::uint64_t call, request::Signature signature);

  QTreeWidget* hop_list;
  HopView* details;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void AddRow(const http::Hop& hop);
  void HopEnded(const http::Hop& hop);
  // The journal's hop behind the current row, or null when there is none.
  const http::Hop* Selected() const;
  void ShowSelected();

  http::Journal& journal_;
  // By call serial, for the calls still in the journal and the one about to go out.
  std::map<std::uint64_t, request::Signature> signatures_;
  // Filled in only when seen.
  bool details_stale_ = true;
};

}  // namespace vkprobe::exchange
