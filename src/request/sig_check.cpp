#include "request/sig_check.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "error.h"
#include "http/form_body.h"
#include "protocol_names.h"
#include "request/line_sort.h"

namespace vkprobe::request {

namespace {

const std::string kNoText;

// The captured fields in the order they came, sig taken out: decoded into lines as the
// signature covers them, and as they stood on the wire.
struct CapturedFields {
  std::vector<std::string> lines;
  std::vector<std::string> wire;
  std::string sig;
};

CapturedFields ReadFields(std::string_view body) {
  CapturedFields captured;
  int sig_fields = 0;
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    const std::string_view field = body.substr(0, amp);
    body.remove_prefix(amp == std::string_view::npos ? body.size() : amp + 1);
    if (field.empty()) continue;
    http::RequireWellFormedEscapes(field);
    const http::FormField decoded = http::DecodeFormLine(field);
    if (decoded.name == protocol::kSig) {
      ++sig_fields;
      captured.sig = decoded.value;
      continue;
    }
    const bool has_value = field.find('=') != std::string_view::npos;
    captured.lines.push_back(has_value ? decoded.name + "=" + decoded.value : decoded.name);
    captured.wire.emplace_back(field);
  }
  if (sig_fields == 0) throw Error("the form body holds no sig field");
  if (sig_fields > 1) {
    throw Error("the form body holds " + std::to_string(sig_fields) +
                " sig fields; a signed call has one");
  }
  return captured;
}

bool InSortOrder(const std::vector<std::string>& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (CompareLines(lines[i - 1], lines[i]) > 0) return false;
  }
  return true;
}

// The positions of `keyed`'s lines among `lines`, equal lines taken in turn.
std::vector<std::size_t> PositionsOf(const std::vector<std::string>& keyed,
                                     const std::vector<std::string>& lines) {
  std::vector<bool> used(lines.size());
  std::vector<std::size_t> order;
  for (const std::string& line : keyed) {
    std::size_t k = 0;
    while (used[k] || lines[k] != line) ++k;
    used[k] = true;
    order.push_back(k);
  }
  return order;
}

// The UTF-8 text in cp1251; nothing when it is not UTF-8 or has a character cp1251 lacks.
std::optional<std::string> Cp1251Of(const std::string& utf8) {
  struct Closer {
    void operator()(UConverter* c) const { ucnv_close(c); }
  };
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, Closer> from(ucnv_open("UTF-8", &status));
  const std::unique_ptr<UConverter, Closer> to(ucnv_open("windows-1251", &status));
  if (U_FAILURE(status)) return std::nullopt;
  ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(to.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::string out(utf8.size(), '\0');  // cp1251 never takes more bytes than UTF-8
  const char* source = utf8.data();
  char* target = out.data();
  ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source,
                 utf8.data() + utf8.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                 &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(target - out.data()));
  return out;
}

bool Has(unsigned mistakes, SigMistake m) { return (mistakes >> static_cast<unsigned>(m)) & 1U; }

// The kinds of mistake; two of one kind cannot be made together.
int KindOf(SigMistake m) {
  switch (m) {
    case SigMistake::kSentInAnotherOrder:
    case SigMistake::kByteOrder:
    case SigMistake::kUnsortedLines:
      return 0;
    case SigMistake::kEncodedValues:
    case SigMistake::kCp1251Values:
      return 1;
    case SigMistake::kNoSid:
      return 2;
    case SigMistake::kNoUserId:
      return 3;
    case SigMistake::kNoSecret:
    case SigMistake::kSecretFirst:
      return 4;
    case SigMistake::kSigLineSigned:
      return 5;
    case SigMistake::kAmpersandJoined:
    case SigMistake::kLineBreakJoined:
      return 6;
    case SigMistake::kUpperCaseHex:
      return 7;
  }
  return -1;
}

// The sigs a client making `mistakes` sends for the captured lines (two for the line breaks:
// LF and CR LF); none when one of the mistakes would change nothing in these lines, so that
// no cause is named that did not shape the sig.
class Variants {
 public:
  Variants(const CapturedFields& captured, const Signature& expected, bool in_order,
           const std::string& user_id, const std::string& app_secret)
      : captured_(captured),
        in_order_(in_order),
        user_id_(user_id),
        app_secret_(app_secret),
        right_(PositionsOf(expected.sorted_lines, captured.lines)) {}

  std::vector<std::string> Sigs(unsigned mistakes) const {
    // Lines that came in an order the sort cannot give were put so by some mistake of order.
    const bool order_mistake = Has(mistakes, SigMistake::kSentInAnotherOrder) ||
                               Has(mistakes, SigMistake::kByteOrder) ||
                               Has(mistakes, SigMistake::kUnsortedLines);
    if (in_order_ ? Has(mistakes, SigMistake::kSentInAnotherOrder) : !order_mistake) return {};
    std::vector<std::size_t> order = right_;
    if (Has(mistakes, SigMistake::kUnsortedLines)) {
      if (in_order_) return {};
      order.resize(captured_.lines.size());
      std::iota(order.begin(), order.end(), 0);
    }
    if (Has(mistakes, SigMistake::kByteOrder)) {
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return captured_.lines[a] < captured_.lines[b];
      });
      if (order == right_) return {};
    }
    std::vector<std::string> lines;
    bool changed_values = false, dropped_sid = false;
    for (const std::size_t k : order) {
      std::string line = captured_.lines[k];
      if (Has(mistakes, SigMistake::kNoSid) && line.substr(0, line.find('=')) == protocol::kSid) {
        dropped_sid = true;
        continue;
      }
      if (Has(mistakes, SigMistake::kEncodedValues)) {
        changed_values |= captured_.wire[k] != line;
        line = captured_.wire[k];
      }
      if (Has(mistakes, SigMistake::kCp1251Values)) {
        const std::optional<std::string> converted = Cp1251Of(line);
        if (!converted) return {};
        changed_values |= *converted != line;
        line = *converted;
      }
      lines.push_back(std::move(line));
    }
    const bool values =
        Has(mistakes, SigMistake::kEncodedValues) || Has(mistakes, SigMistake::kCp1251Values);
    if ((values && !changed_values) || (Has(mistakes, SigMistake::kNoSid) && !dropped_sid) ||
        (Has(mistakes, SigMistake::kNoUserId) && user_id_.empty())) {
      return {};
    }
    if (Has(mistakes, SigMistake::kSigLineSigned)) InsertSigLine(lines, mistakes);
    std::vector<std::string> joints = {""};
    if (Has(mistakes, SigMistake::kAmpersandJoined)) joints = {"&"};
    if (Has(mistakes, SigMistake::kLineBreakJoined)) joints = {"\n", "\r\n"};
    if (!joints.front().empty() && lines.size() < 2) return {};
    std::vector<std::string> sigs;
    for (const std::string& joint : joints) {
      std::string run;
      for (std::size_t i = 0; i < lines.size(); ++i) run += (i > 0 ? joint : "") + lines[i];
      const std::string& user = Has(mistakes, SigMistake::kNoUserId) ? kNoText : user_id_;
      std::string input = Has(mistakes, SigMistake::kSecretFirst) ? app_secret_ : std::string();
      input.append(user).append(run);
      if (!Has(mistakes, SigMistake::kNoSecret) && !Has(mistakes, SigMistake::kSecretFirst)) {
        input += app_secret_;
      }
      const md5::TMd5Digest digest = md5::Md5OfString(input);
      sigs.push_back(Has(mistakes, SigMistake::kUpperCaseHex) ? md5::Md5ToHex(digest)
                                                              : Md5LowerHex(input));
    }
    return sigs;
  }

 private:
  // An empty "sig=" line where the order the lines are in puts it: after every line that
  // does not sort after it; at the end of lines that were not sorted.
  static void InsertSigLine(std::vector<std::string>& lines, unsigned mistakes) {
    const std::string sig_line = std::string(protocol::kSig) + "=";
    std::size_t at = lines.size();
    if (!Has(mistakes, SigMistake::kUnsortedLines)) {
      const bool bytes = Has(mistakes, SigMistake::kByteOrder);
      at = static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
        return bytes ? l <= sig_line : CompareLines(l, sig_line) <= 0;
      }));
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), sig_line);
  }

  const CapturedFields& captured_;
  const bool in_order_;
  const std::string& user_id_;
  const std::string& app_secret_;
  const std::vector<std::size_t> right_;
};

std::vector<SigMistake> LikelyCause(const Variants& variants, const std::string& captured_sig) {
  auto gives_sig = [&](unsigned mistakes) {
    const std::vector<std::string> sigs = variants.Sigs(mistakes);
    return std::find(sigs.begin(), sigs.end(), captured_sig) != sigs.end();
  };
  for (std::size_t m = 0; m < kSigMistakeCount; ++m) {
    if (gives_sig(1U << m)) return {static_cast<SigMistake>(m)};
  }
  for (std::size_t a = 0; a < kSigMistakeCount; ++a) {
    for (std::size_t b = a + 1; b < kSigMistakeCount; ++b) {
      if (KindOf(static_cast<SigMistake>(a)) == KindOf(static_cast<SigMistake>(b))) continue;
      if (gives_sig((1U << a) | (1U << b))) {
        return {static_cast<SigMistake>(a), static_cast<SigMistake>(b)};
      }
    }
  }
  return {};
}

std::string MistakeText(SigMistake mistake) {
  switch (mistake) {
    case SigMistake::kSentInAnotherOrder:
      return "the lines were sent in another order than signed";
    case SigMistake::kByteOrder:
      return "the lines were sorted in byte order";
    case SigMistake::kUnsortedLines:
      return "the lines were not sorted before signing";
    case SigMistake::kEncodedValues:
      return "the values were signed percent-encoded";
    case SigMistake::kCp1251Values:
      return "the values were signed in cp1251, sent in UTF-8";
    case SigMistake::kNoSid:
      return "sid was left out";
    case SigMistake::kNoUserId:
      return "the user id was left out";
    case SigMistake::kNoSecret:
      return "the secret was left out";
    case SigMistake::kSecretFirst:
      return "the secret was put first";
    case SigMistake::kSigLineSigned:
      return "the sig line itself was signed";
    case SigMistake::kAmpersandJoined:
      return "the lines were joined with &";
    case SigMistake::kLineBreakJoined:
      return "the lines were joined with line breaks";
    case SigMistake::kUpperCaseHex:
      return "the hex digits are upper case";
  }
  return {};
}

}  // namespace

SigCheck CheckSig(std::string_view body, const std::string& user_id,
                  const std::string& app_secret) {
  const CapturedFields captured = ReadFields(body);
  SigCheck check;
  check.captured_sig = captured.sig;
  const bool in_order = InSortOrder(captured.lines);
  std::vector<std::string> lines = captured.lines;
  if (!in_order) SortLines(lines);
  check.expected = Sign(std::move(lines), user_id, app_secret);
  check.matches = in_order && check.captured_sig == check.expected.sig;
  if (!check.matches) {
    const Variants variants(captured, check.expected, in_order, user_id, app_secret);
    check.likely_cause = LikelyCause(variants, check.captured_sig);
  }
  return check;
}

std::string LikelyCauseLine(const std::vector<SigMistake>& mistakes) {
  std::string text;
  for (const SigMistake mistake : mistakes) {
    text += (text.empty() ? "" : ", and ") + MistakeText(mistake);
  }
  return "likely cause: " + (text.empty() ? "none of the common mistakes" : text);
}

}  // namespace vkprobe::request
