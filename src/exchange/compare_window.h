// The window "Сравнение вызовов": two calls of the journal chosen in two lists (at first the
// call selected in the exchange window and the one before it), and their differences tab by
// tab: the lines, the digest input with the secret masked, and the answer token by token.
#pragma once

#include <QComboBox>
#include <QTabWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "exchange/byte_view.h"
#include "http/journal.h"
#include "request/sign.h"

namespace vkprobe::exchange {

class CompareWindow : public QWidget {
 public:
  using SignatureOf = std::function<const request::Signature*(std::uint64_t call)>;

  // A window of its own over `parent`, which it goes with; `journal` outlives it.
  CompareWindow(const http::Journal& journal, SignatureOf signature_of, QWidget* parent);

  // Lists the journal's calls, chooses `selected` and the call before it, and shows the window
  // in front.
  void Open(std::uint64_t selected);

 private:
  void Compare();
  // The hops of journal call `call`, oldest first; none when it is gone.
  std::vector<const http::Hop*> HopsOf(std::uint64_t call) const;

  const http::Journal& journal_;
  SignatureOf signature_of_;
  QComboBox* first_;
  QComboBox* second_;
  QTabWidget* tabs_;
  ByteView* lines_;
  ByteView* digest_input_;
  ByteView* answer_;
};

}  // namespace vkprobe::exchange
