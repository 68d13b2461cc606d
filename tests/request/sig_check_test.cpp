// The check of a captured body's sig. Every sig here comes from OpenSSL's MD5 over the digest
// input spelled out in the row, so a row shows exactly which mistake gives which sig.
#include "request/sig_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "error.h"
#include "http/form_body.h"
#include "md5_oracle.h"

namespace vkprobe::request {
namespace {

using test::Md5Hex;
using Lines = std::vector<std::string>;
using Causes = std::vector<SigMistake>;

// Signs form bodies with known mistakes and checks that CheckSig gives the right verdict, names
// the mistake and still works out the correct signature. Body encodes the lines as the client
// does, Md5Hex signs a digest input that may be wrong on purpose, and the two are joined as a
// captured call. The large table holds the mistakes; the later tests cover where the sig may
// stand, refused bodies, lines that tie in the sort, and the wording of LikelyCauseLine. An empty
// cause list means either a match or a sig that no tried mistake explains, so it has to be read
// together with the verdict.
constexpr char kUserId[] = "1234567";
constexpr char kSecret[] = "T3stS3cr3t";

// The body the client's own encoder posts for these lines, in this order.
std::string Body(Lines lines) { return http::EncodeForm(lines); }

std::string Upper(std::string hex) {
  // The cast to unsigned char is needed because toupper is undefined for negative values. Digits
  // pass through unchanged, so a sig without letters would come back equal to its lower-case form.
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

TEST(CheckSig, NamesTheFirstMistakeThatGivesTheCapturedSig) {
  // Already in sorted order, so a row that uses it unchanged has no order mistake; rows about
  // order list the lines anew.
  const Lines plain = {"api_id=270415", "method=getProfiles", "sid=abc", "uids=1"};
  const std::string plain_run = "api_id=270415method=getProfilessid=abcuids=1";
  const std::string plain_right = Md5Hex(kUserId + plain_run + kSecret);
  // A space, "&" and Cyrillic ("Привет"), which the client sends percent-encoded.
  const Lines typed = {"api_id=270415",
                       "message=\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, a b&c",
                       "method=messages.send", "sid=abc"};
  // The right digest runs the lines together as typed, with no separator. The wire run below is
  // what a client would digest if it encoded first and signed afterwards.
  std::string typed_run;
  for (const std::string& line : typed) typed_run += line;
  // The client sends the byte 0x80 raw, as the form encoder's own test shows.
  const std::string typed_wire_run =
      "api_id=270415message=%D0%9F%D1\x80%D0%B8%D0%B2%D0%B5%D1%82,%20a%20b%26c"
      "method=messages.sendsid=abc";

  // In a row, the run stays the correct one even when the body or the sig is wrong, because the
  // expected signature is checked against it. The digest inputs wrap a literal in std::string, or
  // use parentheses as in the secret-first row, since two character arrays can't be added.
  const struct Row {
    const char* what;
    std::string body;  // without the sig field
    std::string run;   // the right lines, sorted and run together
    std::string sig;
    bool matches;
    // Compared as a list, so the order of two causes counts: an order mistake stands before the
    // missing user id, and the missing sid before upper-case hex.
    Causes cause;
  } rows[] = {
      {"a match", Body(plain), plain_run, plain_right, true, Causes{}},
      {"a match with a space, & and Cyrillic, encoded by the client", Body(typed), typed_run,
       Md5Hex(kUserId + typed_run + kSecret), true, Causes{}},
      {"a match with + for a space, as HTML forms send it", "api_id=270415&q=a+b&sid=abc",
       "api_id=270415q=a bsid=abc",
       Md5Hex(kUserId + std::string("api_id=270415q=a bsid=abc") + kSecret), true, Causes{}},
      {"not sorted", Body({"sid=abc", "uids=1", "api_id=270415", "method=getProfiles"}), plain_run,
       Md5Hex(kUserId + std::string("sid=abcuids=1api_id=270415method=getProfiles") + kSecret),
       false, Causes{SigMistake::kUnsortedLines}},
      {"signed percent-encoded", Body(typed), typed_run, Md5Hex(kUserId + typed_wire_run + kSecret),
       false, Causes{SigMistake::kEncodedValues}},
      {"no user id", Body(plain), plain_run, Md5Hex(plain_run + kSecret), false,
       Causes{SigMistake::kNoUserId}},
      {"no user id, signed sorted and sent in another order",
       Body({"sid=abc", "api_id=270415", "method=getProfiles", "uids=1"}), plain_run,
       Md5Hex(plain_run + kSecret), false,
       Causes{SigMistake::kSentInAnotherOrder, SigMistake::kNoUserId}},
      {"no user id, not sorted", Body({"sid=abc", "uids=1", "api_id=270415", "method=getProfiles"}),
       plain_run, Md5Hex(std::string("sid=abcuids=1api_id=270415method=getProfiles") + kSecret),
       false, Causes{SigMistake::kUnsortedLines, SigMistake::kNoUserId}},
      {"no secret", Body(plain), plain_run, Md5Hex(kUserId + plain_run), false,
       Causes{SigMistake::kNoSecret}},
      {"secret first", Body(plain), plain_run, Md5Hex(kSecret + (kUserId + plain_run)), false,
       Causes{SigMistake::kSecretFirst}},
      {"the sig line signed, in its sorted place", Body(plain), plain_run,
       Md5Hex(kUserId + std::string("api_id=270415method=getProfilessid=abcsig=uids=1") + kSecret),
       false, Causes{SigMistake::kSigLineSigned}},
      // "SIG=" is no sig field, but sorts as the sig line does: that goes after it.
      {"the sig line signed, after a line that sorts as it does",
       Body({"api_id=270415", "method=getProfiles", "sid=abc", "SIG=", "uids=1"}),
       "api_id=270415method=getProfilessid=abcSIG=uids=1",
       Md5Hex(kUserId + std::string("api_id=270415method=getProfilessid=abcSIG=sig=uids=1") +
              kSecret),
       false, Causes{SigMistake::kSigLineSigned}},
      {"upper-case hex", Body(plain), plain_run, Upper(plain_right), false,
       Causes{SigMistake::kUpperCaseHex}},
      {"signed sorted, sent in another order",
       Body({"sid=abc", "api_id=270415", "method=getProfiles", "uids=1"}), plain_run, plain_right,
       false, Causes{SigMistake::kSentInAnotherOrder}},
      {"sorted in byte order", Body({"B=1", "a=1", "sid=abc"}), "a=1B=1sid=abc",
       Md5Hex(kUserId + std::string("B=1a=1sid=abc") + kSecret), false,
       Causes{SigMistake::kByteOrder}},
      {"sid left out", Body(plain), plain_run,
       Md5Hex(kUserId + std::string("api_id=270415method=getProfilesuids=1") + kSecret), false,
       Causes{SigMistake::kNoSid}},
      {"joined with &", Body(plain), plain_run,
       Md5Hex(kUserId + std::string("api_id=270415&method=getProfiles&sid=abc&uids=1") + kSecret),
       false, Causes{SigMistake::kAmpersandJoined}},
      {"joined with CR LF", Body(plain), plain_run,
       Md5Hex(kUserId + std::string("api_id=270415\r\nmethod=getProfiles\r\nsid=abc\r\nuids=1") +
              kSecret),
       false, Causes{SigMistake::kLineBreakJoined}},
      {"the values digested in cp1251", Body(typed), typed_run,
       Md5Hex(kUserId +
              std::string("api_id=270415message=\xCF\xF0\xE8\xE2\xE5\xF2, a b&cmethod=messages.send"
                          "sid=abc") +
              kSecret),
       false, Causes{SigMistake::kCp1251Values}},
      {"two mistakes: sid left out, and upper-case hex", Body(plain), plain_run,
       Upper(Md5Hex(kUserId + std::string("api_id=270415method=getProfilesuids=1") + kSecret)),
       false, Causes{SigMistake::kNoSid, SigMistake::kUpperCaseHex}},
      {"none of them", Body(plain), plain_run, Md5Hex(kUserId + plain_run + "0123456789"), false,
       Causes{}},
  };
  // Every mistake the check tries has a row of its own.
  std::vector<bool> has_row(kSigMistakeCount);
  for (const Row& row : rows) {
    // Rows with two causes don't count, since they would not show that the mistake is recognised
    // by itself. The enum value serves as the index, which needs the values to run from 0 to
    // kSigMistakeCount - 1.
    if (row.cause.size() == 1) has_row[static_cast<std::size_t>(row.cause.front())] = true;
  }
  // A mistake added to the enum without a row of its own fails here with its number.
  for (std::size_t m = 0; m < kSigMistakeCount; ++m) EXPECT_TRUE(has_row[m]) << "mistake " << m;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Row bodies carry no sig, so this adds the single sig field a signed call must have.
    const SigCheck check = CheckSig(row.body + "&sig=" + row.sig, kUserId, kSecret);
    // The sig comes back as captured: the upper-case rows must not be turned into lower case.
    EXPECT_EQ(check.captured_sig, row.sig);
    EXPECT_EQ(check.matches, row.matches);
    EXPECT_EQ(check.likely_cause, row.cause);
    // Holds for failing rows too: the expected sig comes from the correctly sorted lines, the user
    // id and the secret, whatever was captured.
    EXPECT_EQ(check.expected.sig, Md5Hex(kUserId + row.run + kSecret));
    std::string run;
    // Joined without separators, the sorted lines must equal the run, which also shows that the
    // sig field was taken out while a field named "SIG" stayed in.
    for (const std::string& line : check.expected.sorted_lines) run += line;
    EXPECT_EQ(run, row.run);
    // The last part stands where the secret goes in the digest and holds the mask, so printing the
    // parts doesn't show the secret.
    EXPECT_EQ(check.expected.parts.back(), kMaskedSecret);
  }
}

TEST(CheckSig, TheSigMayStandAnywhereAndEmptyFieldsCount) {
  // A field without "=" is signed as it stands; empty fields between "&" are no fields.
  const std::string sig = Md5Hex(kUserId + std::string("api_id=1plainsid=") + kSecret);
  // The leading, doubled and trailing "&" add no lines. What remains is "api_id=1", "plain" and
  // "sid=", which in this order is already sorted, so the sig made above from those three matches.
  const SigCheck check = CheckSig("&sig=" + sig + "&&api_id=1&plain&&sid=&", kUserId, kSecret);
  EXPECT_TRUE(check.matches);
  // The same fields in reverse. The sig fits their sorted order, so the cause is the order sent
  // and not an unexplained mismatch.
  EXPECT_EQ(CheckSig("sid=&plain&api_id=1&sig=" + sig, kUserId, kSecret).likely_cause,
            Causes{SigMistake::kSentInAnotherOrder});
  EXPECT_EQ(check.expected.sorted_lines, (Lines{"api_id=1", "plain", "sid="}));
}

TEST(CheckSig, MalformedBodiesAreRefusedSayingWhy) {
  // Names are decoded before the sig fields are counted: "s%69g" decodes to "sig", so that body
  // holds two. In the last row the message quotes the bad escape and the field it stands in.
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {"api_id=1&sid=abc", "the form body holds no sig field"},
      {"", "the form body holds no sig field"},
      {"sig=1&a=2&s%69g=3", "the form body holds 2 sig fields; a signed call has one"},
      {"a=50%zz&sig=1",
       "bad percent escape \"%zz\" in the field named \"a\" (\"%\" takes two hexadecimal digits)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Caught by hand instead of with EXPECT_THROW, because the message matters as much as the
    // throw. The failure line is reached when nothing was thrown.
    try {
      CheckSig(c.body, kUserId, kSecret);
      ADD_FAILURE() << "checked";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

// Lines that compare equal may stand in either order: both are orders the sort can give.
TEST(CheckSig, CaseTwinsMatchInEitherOrder) {
  // "A=b" and "a=b" tie when case is ignored. The check must take the order the body came in as
  // sorted and give it back in sorted_lines; settling the tie by a rule of its own would make one
  // of these two bodies fail.
  for (const Lines& lines : {Lines{"A=b", "a=b", "api_id=270415", "method=getProfiles", "sid=s"},
                             Lines{"a=b", "A=b", "api_id=270415", "method=getProfiles", "sid=s"}}) {
    std::string run;
    for (const std::string& line : lines) run += line;
    const SigCheck check =
        CheckSig(Body(lines) + "&sig=" + Md5Hex(kUserId + run + kSecret), kUserId, kSecret);
    EXPECT_TRUE(check.matches) << run;
    EXPECT_EQ(check.expected.sorted_lines, lines);
  }
}

TEST(CheckSig, TheCauseLineNamesOneOrTwoMistakes) {
  EXPECT_EQ(LikelyCauseLine({}), "likely cause: none of the common mistakes");
  // Each mistake the check tries reads as its own, and none as the line without one.
  std::set<std::string> lines = {LikelyCauseLine({})};
  // Walks the enum by number, so a new mistake is covered without a change here.
  for (std::size_t m = 0; m < kSigMistakeCount; ++m) {
    const std::string line = LikelyCauseLine({static_cast<SigMistake>(m)});
    EXPECT_TRUE(line.starts_with("likely cause: ")) << line;
    // insert reports false for a text already in the set. As the set starts with the line for no
    // mistake, a mistake that lacks its own wording fails here as well.
    EXPECT_TRUE(lines.insert(line).second) << line;
  }
  EXPECT_EQ(LikelyCauseLine({SigMistake::kByteOrder}),
            "likely cause: the lines were sorted in byte order");
  // Two causes share one prefix and are joined by ", and " in the order given.
  EXPECT_EQ(LikelyCauseLine({SigMistake::kNoSid, SigMistake::kAmpersandJoined}),
            "likely cause: sid was left out, and the lines were joined with &");
}

}  // namespace
}  // namespace vkprobe::request
