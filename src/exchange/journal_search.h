// Search across every hop of the journal, as the hop view shows them: the address, the request
// as sent (its headers among it), the form fields decoded, the answer head as received and the
// body through its view. Case is ignored, as in the find bar. The matches come in journal
// order and, within a hop, in the order of the tabs that show them.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "http/journal.h"

namespace vkprobe::exchange {

enum class HopPlace { kAddress, kRequest, kFormField, kAnswerHead, kBody };

struct JournalMatch {
  std::uint64_t hop;  // the hop's serial
  HopPlace place;
  // Where in the place's text: bytes of the address, the request and the body; UTF-16 units of
  // the answer head; for a form field its row and column (0 its name, 1 its value).
  std::size_t begin;
  std::size_t end;
  bool operator==(const JournalMatch&) const = default;
};

std::vector<JournalMatch> SearchJournal(const std::deque<http::Hop>& hops, const QString& needle);
// The matches in `hop` alone, after those in `matches`: a search can go a hop at a time.
void SearchHop(const http::Hop& hop, const QString& needle, std::vector<JournalMatch>& matches);

}  // namespace vkprobe::exchange
