// The exchange window "Обмен с сервером": every call the HTTP client made with the hops it put
// on the wire, newest last, and for the selected hop the request as sent, the answer head, the
// answer body, the signature of an API post laid open (the secret masked), and "copy as curl".
// The journal can be cleared and saved as HAR, the session masked unless the user keeps it,
// and searched as a whole from the hop view's find bar. Esc closes the find bar first, then
// the window; Ctrl+W closes the window.
//
// It lists the calls already in the client's journal and follows it as hops end, moving to the
// newest call while "follow newest" is on and the user has not chosen another row. The main
// window creates it hidden and shows it on demand.
//
// Its parts are reached by their object names: "call_list", "call_filter" (with "filter_kind"
// and "filter_text"), "call_lost", "follow_newest", "compare", "clear_journal", "save_har",
// "har_with_session", "har_progress", "hop_view" and "call_actions".
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "exchange/call_actions.h"
#include "exchange/call_filter.h"
#include "exchange/call_list.h"
#include "exchange/compare_window.h"
#include "exchange/har_save.h"
#include "exchange/hop_view.h"
#include "exchange/journal_search.h"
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

  // Resending and editing the selected call, which its owner carries out.
  CallActions& Actions() { return *call_actions_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void MakeParts();
  void LayOut();
  void Connect();
  void AddShortcuts();

  void HopEnded(const http::Hop& hop);
  void Clear();
  // Asks for the file and starts writing the log to it; save and clear wait until it is
  // written.
  void SaveHar();
  void HarSaved(const std::string& error);
  // The first size, within the screen's room for windows at whatever scale.
  void FitToScreen();
  // Once the window manager has framed the window: the frame too within the screen's room.
  void KeepFrameOnScreen();
  // The journal's hop behind the current row, or null when there is none.
  const http::Hop* Selected() const;
  void ShowSelected();
  // "Сохранить как HAR…" only for a journal with hops, and not while a save runs.
  void EnableSaveHar();
  // The selected call and the one before it, compared in a window of their own.
  void OpenCompare();
  // The signature of the API post that went out as call `call`, or null.
  const request::Signature* SignatureOf(std::uint64_t call) const;
  // Starts the search across every call for `needle`, or stops it when empty.
  void SearchAcross(const QString& needle);
  // Searches on for a slice of time, so that a journal of large bodies never freezes the window.
  void SearchOn();
  // Selects the row of the hop of the last search's match `index` and shows the match in its
  // tab; nothing when the journal has dropped that hop since.
  void ShowMatch(std::size_t index);

  CallList* call_list_;
  CallFilter* call_filter_;
  // Says that the chosen row has left the journal.
  QLabel* call_lost_;
  QCheckBox* follow_newest_;
  QPushButton* compare_;
  QPushButton* clear_journal_;
  QPushButton* save_har_;
  QCheckBox* har_with_session_;
  // How far a long save has come; hidden otherwise.
  QLabel* har_progress_;
  HopView* hop_view_;
  CallActions* call_actions_;

  http::Journal& journal_;
  // By call serial, for the calls still in the journal and the one about to go out.
  std::map<std::uint64_t, request::Signature> signatures_;
  // Filled in only when seen.
  bool details_stale_ = true;
  bool fitted_ = false;
  bool framed_ = false;
  // The search across every call: its text, its matches so far, the serial of the last hop it
  // has searched, and the next slice of it.
  QString needle_;
  std::vector<JournalMatch> matches_;
  std::uint64_t searched_ = 0;
  QTimer search_on_;
  // The save under way, if any.
  std::unique_ptr<HarSave> har_save_;
  CompareWindow* compare_window_ = nullptr;  // made when first asked for
};

}  // namespace vkprobe::exchange
