/*
 * Reduces a call to lists of one-line strings and compares two such lists. ReadCall takes the
 * request from the first hop and the answer from the last, splitting the answer into indented
 * tokens if it parses and into plain lines if not. DiffOf knows nothing of calls: it turns the
 * steps of text::Diff into marked lines and folds long equal runs. Since items are compared as
 * strings, a token's indentation counts as part of it.
 */
#include "exchange/call_diff.h"

#include <optional>
#include <string_view>

#include "exchange/answer_tree.h"
#include "exchange/hop_text.h"
#include "json/json_view.h"
#include "request/answer_view.h"
#include "text/diff.h"
#include "xml/xml_view.h"

namespace vkprobe::exchange {

namespace {

// Two spaces a level, capped at 32 levels: depth 3 gives 6 spaces, depth 40 gives 64, so deep
// nesting cannot swell every line.
std::string Indent(std::size_t depth) {
  return std::string(2 * std::min<std::size_t>(depth, 32), ' ');
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// One item per token, or nullopt when the bytes do not parse. For an object with one name whose
// value is the array of 1, the name and both brackets get two spaces, the 1 gets four and the
// braces none.
std::optional<std::vector<std::string>> JsonTokens(std::string_view json) {
  const std::optional<std::vector<json::Piece>> pieces = json::Pieces(json);
  if (!pieces) return std::nullopt;
  std::vector<std::string> tokens;
  std::size_t depth = 0;
  for (const json::Piece& piece : *pieces) {
    const bool ends =
        piece.token == json::Token::kEndObject || piece.token == json::Token::kEndArray;
    // Stepping back before indenting lines a closing token up with its opener. The depth is
    // unsigned, so this relies on the pieces being balanced.
    if (ends) --depth;
    std::string token = Indent(depth) + std::string(piece.bytes);
    if (piece.token == json::Token::kName) token += ':';
    tokens.push_back(std::move(token));
    if (piece.token == json::Token::kBeginObject || piece.token == json::Token::kBeginArray) {
      ++depth;
    }
  }
  return tokens;
}

std::optional<std::vector<std::string>> XmlTokens(std::string_view xml) {
  const std::optional<std::vector<xml::Piece>> pieces = xml::Pieces(xml);
  if (!pieces) return std::nullopt;
  std::vector<std::string> tokens;
  std::size_t depth = 0;
  for (const xml::Piece& piece : *pieces) {
    // Blank text between tags is dropped, so answers that differ only in their layout compare as
    // equal.
    if (piece.token == xml::Token::kText && IsBlank(piece.bytes)) continue;
    if (piece.token == xml::Token::kClose) --depth;
    tokens.push_back(Indent(depth) + TextEscapingControls(piece.bytes));
    if (piece.token == xml::Token::kOpen) ++depth;
  }
  return tokens;
}

// A final newline adds no empty item: "a\n" gives one line, "a\n\n" gives "a" and an empty one,
// and an empty text gives none.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    lines.emplace_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

}  // namespace

ComparedCall ReadCall(const std::vector<const http::Hop*>& hops,
                      const request::Signature* signature) {
  ComparedCall call;
  const http::Hop& first = *hops.front();
  const http::Hop& last = *hops.back();
  if (signature) {
    for (const std::string& line : signature->SignedLines())
      call.lines.push_back(TextEscapingControls(line));
    for (std::size_t i = 0; i < signature->parts.size(); ++i) {
      call.digest_input.push_back(DigestPartName(*signature, i) + ": " +
                                  TextEscapingControls(signature->parts[i]));
    }
    call.digest_input.push_back("sig: " + signature->sig);
  } else {
    for (const std::string& line : first.form_lines)
      call.lines.push_back(TextEscapingControls(line));
  }
  std::optional<std::vector<std::string>> tokens;
  // Such a body is not parsed at all; tokens stays unset and the lines are used.
  if (last.body.size() > AnswerTree::kMaxTreeAnswer || last.BodyCut()) {
    call.answer_note = "ответ длиннее 1 МиБ: сравниваются его строки";
  } else {
    switch (request::FormatOf(last.body, request::ContentTypeOf(last))) {
      case request::Format::kJson:
        tokens = JsonTokens(last.body);
        break;
      case request::Format::kJsonp:
        // Only the JSON inside is compared, not the callback around it. The dereference relies on
        // FormatOf having recognised JSONP.
        tokens = JsonTokens(request::SplitJsonp(last.body)->json);
        break;
      case request::Format::kXml:
        tokens = XmlTokens(last.body);
        break;
      case request::Format::kOther:
        break;
    }
    // Reached for other formats and also when a parser refused the body.
    if (!tokens) call.answer_note = "ответ не JSON и не XML: сравниваются его строки";
  }
  call.answer = tokens ? std::move(*tokens) : Lines(TextEscapingControls(last.body));
  return call;
}

DiffText DiffOf(const std::vector<std::string>& first, const std::vector<std::string>& second) {
  const text::Difference difference =
      text::Diff({first.begin(), first.end()}, {second.begin(), second.end()});
  DiffText diff;
  if (!difference.shortest) {
    diff.text = "[различий больше " + std::to_string(text::kMaxEdits) +
                ": первый и второй показаны целиком]\n";
  }
  const std::vector<text::Step>& steps = difference.steps;
  // Where the next change is, for each step: equal items further than the context from every
  // change are cut.
  std::vector<std::size_t> next_change(steps.size() + 1, SIZE_MAX);
  // Filled from the end, so each step takes its answer from the one after it; SIZE_MAX means no
  // change follows.
  for (std::size_t i = steps.size(); i-- > 0;) {
    next_change[i] = steps[i].change == text::Change::kSame ? next_change[i + 1] : i;
  }
  std::size_t last_change = SIZE_MAX;
  std::size_t cut = 0;  // equal items left out just before step `i`
  // A line that says how many were left out, or the one item itself, which reads as well.
  const auto flush_cut = [&](std::size_t i) {
    // Called at the first step after a cut run, so with one item cut, step i - 1 is that item.
    if (cut == 1) diff.text += "  " + first[steps[i - 1].left] + "\n";
    if (cut > 1) diff.text += "  … одинаковых: " + std::to_string(cut) + "\n";
    cut = 0;
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const text::Step& step = steps[i];
    if (step.change == text::Change::kSame) {
      // With the only change at step 9, steps 6 to 8 and 10 to 12 are kept and 0 to 5 become one
      // line counting 6. The SIZE_MAX test matters: without it the subtraction wraps to i + 1, and
      // the first steps would pass as near a change.
      const bool near_before = last_change != SIZE_MAX && i - last_change <= kDiffContext;
      const bool near_after = next_change[i] != SIZE_MAX && next_change[i] - i <= kDiffContext;
      if (!near_before && !near_after) {
        ++cut;
        continue;
      }
      flush_cut(i);
      diff.text += "  " + first[step.left] + "\n";
      continue;
    }
    flush_cut(i);
    last_change = i;
    // Counts steps, so an item replaced by another adds two.
    ++diff.changes;
    diff.text += step.change == text::Change::kRemoved ? "- " + first[step.left] + "\n"
                                                       : "+ " + second[step.right] + "\n";
  }
  // Equal items after the last change have no later step to flush them.
  flush_cut(steps.size());
  if (diff.changes == 0) diff.text = "[одинаковы]\n" + diff.text;
  return diff;
}

}  // namespace vkprobe::exchange
