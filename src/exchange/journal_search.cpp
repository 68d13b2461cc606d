/*
 * Finds a needle in the texts of journal hops and records each match as a place and a position
 * that HopView::ShowMatch can go back to. SearchJournal runs SearchHop over the hops in turn, and
 * all matches collect in one vector. Each text comes from the same helpers that fill the views, so
 * positions agree with what is displayed.
 */
#include "exchange/journal_search.h"

#include "exchange/detail_text.h"
#include "exchange/hop_text.h"
#include "exchange/text_find.h"

namespace vkprobe::exchange {

namespace {

void AddText(std::vector<JournalMatch>& matches, std::uint64_t hop, HopPlace place,
             std::string_view text, const QString& needle) {
  for (const TextSpan& span : FindText(text, needle)) {
    matches.push_back({hop, place, span.begin, span.end});
  }
}

}  // namespace

std::vector<JournalMatch> SearchJournal(const std::deque<http::Hop>& hops, const QString& needle) {
  std::vector<JournalMatch> matches;
  for (const http::Hop& hop : hops) SearchHop(hop, needle, matches);
  return matches;
}

void SearchHop(const http::Hop& hop, const QString& needle, std::vector<JournalMatch>& matches) {
  // Needed for the loop over the head below: an empty needle matches everywhere and would never
  // move `at` on.
  if (needle.isEmpty()) return;
  AddText(matches, hop.serial, HopPlace::kAddress, TextEscapingControls(hop.url), needle);
  AddText(matches, hop.serial, HopPlace::kRequest, TextEscapingControls(hop.request), needle);
  // A cell once, as the find bar counts a table's cells.
  const std::vector<QStringList> fields = FormRows(hop);
  for (std::size_t row = 0; row < fields.size(); ++row) {
    for (std::size_t column = 0; column < 2; ++column) {
      // A match here holds the row and column, not a span, so repeats within a cell count once.
      if (fields[row][static_cast<qsizetype>(column)].contains(needle, Qt::CaseInsensitive)) {
        matches.push_back({hop.serial, HopPlace::kFormField, row, column});
      }
    }
  }
  // As the find bar finds in a text box: in units, without overlaps.
  const QString head = AnswerHeadShown(hop);
  // Steps past the whole match: "aa" in "aaaa" is found at 0 and 2.
  for (qsizetype at = head.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
       at = head.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
    const auto from = static_cast<std::size_t>(at);
    matches.push_back(
        {hop.serial, HopPlace::kAnswerHead, from, from + static_cast<std::size_t>(needle.size())});
  }
  // False asks for the formatted body, which ShowMatch restores.
  AddText(matches, hop.serial, HopPlace::kBody, BodyShown(hop, false), needle);
}

}  // namespace vkprobe::exchange
