// The check of a captured body's sig. Every sig here comes from OpenSSL's MD5 over the digest
// input spelled out in the row, so a row shows exactly which mistake gives which sig.
#include "request/sig_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "error.h"
#include "http/form_body.h"
#include "md5_oracle.h"

namespace vkprobe::request {
namespace {

using test::Md5Hex;
using Lines = std::vector<std::string>;

// These are char arrays, so one side of every + has to be a std::string. That is why the rows
// below wrap their literals: adding the id to a bare literal would not compile.
constexpr char kUserId[] = "1234567";
constexpr char kSecret[] = "T3stS3cr3t";

// The body the client's own encoder posts for these lines, in this order.
std::string Body(Lines lines) { return http::EncodeForm(lines); }

// The cast to unsigned char is needed because std::toupper is undefined for negative values other
// than EOF. Only the digits a to f change.
std::string Upper(std::string hex) {
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// Each row gives a body, the sig it was captured with and the verdict to expect. A match also
// carries kNoneOfTheCommon, so the cause means something only after matches has been found false.
TEST(CheckSig, NamesTheFirstMistakeThatGivesTheCapturedSig) {
  // Already in sorted order, so signing these lines as they stand in the body is right. The order
  // can then be at fault only in the row that shuffles them.
  const Lines plain = {"api_id=270415", "method=getProfiles", "sid=abc", "uids=1"};
  const std::string plain_run = "api_id=270415method=getProfilessid=abcuids=1";
  // The right digest input is the user id, the sorted lines and the secret, run together with no
  // separator.
  const std::string plain_right = Md5Hex(kUserId + plain_run + kSecret);
  // A space, "&" and Cyrillic ("Привет"), which the client sends percent-encoded.
  const Lines typed = {"api_id=270415",
                       "message=\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, a b&c",
                       "method=messages.send", "sid=abc"};
  // The lines as typed, decoded and in sorted order; this is what has to be signed, whatever the
  // body looks like on the wire.
  std::string typed_run;
  for (const std::string& line : typed) typed_run += line;
  // The client sends the byte 0x80 raw, as the form encoder's own test shows.
  const std::string typed_wire_run =
      "api_id=270415message=%D0%9F%D1\x80%D0%B8%D0%B2%D0%B5%D1%82,%20a%20b%26c"
      "method=messages.sendsid=abc";

  // The run is kept apart from the sig because the expected sig is worked out from it in every
  // row, also where the captured one is wrong. For "q=a+b" the run holds "q=a b", the decoded
  // value.
  const struct Row {
    const char* what;
    std::string body;  // without the sig field
    std::string run;   // the right lines, sorted and run together
    std::string sig;
    bool matches;
    SigMistake cause;
  } rows[] = {
      {"a match", Body(plain), plain_run, plain_right, true, SigMistake::kNoneOfTheCommon},
      {"a match with a space, & and Cyrillic, encoded by the client", Body(typed), typed_run,
       Md5Hex(kUserId + typed_run + kSecret), true, SigMistake::kNoneOfTheCommon},
      {"a match with + for a space, as HTML forms send it", "api_id=270415&q=a+b&sid=abc",
       "api_id=270415q=a bsid=abc",
       Md5Hex(kUserId + std::string("api_id=270415q=a bsid=abc") + kSecret), true,
       SigMistake::kNoneOfTheCommon},
      {"not sorted", Body({"sid=abc", "uids=1", "api_id=270415", "method=getProfiles"}), plain_run,
       Md5Hex(kUserId + std::string("sid=abcuids=1api_id=270415method=getProfiles") + kSecret),
       false, SigMistake::kUnsortedLines},
      {"signed percent-encoded", Body(typed), typed_run, Md5Hex(kUserId + typed_wire_run + kSecret),
       false, SigMistake::kEncodedValues},
      {"no user id", Body(plain), plain_run, Md5Hex(plain_run + kSecret), false,
       SigMistake::kNoUserId},
      {"no secret", Body(plain), plain_run, Md5Hex(kUserId + plain_run), false,
       SigMistake::kNoSecret},
      {"secret first", Body(plain), plain_run, Md5Hex(kSecret + (kUserId + plain_run)), false,
       SigMistake::kSecretFirst},
      {"the sig line signed, in its sorted place", Body(plain), plain_run,
       Md5Hex(kUserId + std::string("api_id=270415method=getProfilessid=abcsig=uids=1") + kSecret),
       false, SigMistake::kSigLineSigned},
      {"upper-case hex", Body(plain), plain_run, Upper(plain_right), false,
       SigMistake::kUpperCaseHex},
      {"none of them", Body(plain), plain_run, Md5Hex(kUserId + plain_run + "0123456789"), false,
       SigMistake::kNoneOfTheCommon},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The sig goes last in the body, so the other fields keep the order the row gives them. It
    // must be taken out before the expected sig is worked out, as no run contains it.
    const SigCheck check = CheckSig(row.body + "&sig=" + row.sig, kUserId, kSecret);
    EXPECT_EQ(check.captured_sig, row.sig);
    EXPECT_EQ(check.matches, row.matches);
    EXPECT_EQ(check.likely_cause, row.cause);
    EXPECT_EQ(check.expected.sig, Md5Hex(kUserId + row.run + kSecret));
    std::string run;
    // Joined, the lines show their order and text but not where one ends; the next test compares
    // them one by one.
    for (const std::string& line : check.expected.sorted_lines) run += line;
    EXPECT_EQ(run, row.run);
    // The last part stands for the secret and has to be the mask, not the secret itself.
    EXPECT_EQ(check.expected.parts.back(), kMaskedSecret);
  }
}

TEST(CheckSig, TheSigMayStandAnywhereAndEmptyFieldsCount) {
  // A field without "=" is signed as it stands; empty fields between "&" are no fields.
  const std::string sig = Md5Hex(kUserId + std::string("api_id=1plainsid=") + kSecret);
  // The body splits into sig, sid=, plain and api_id=1; the leading, doubled and trailing "&" add
  // nothing. With the sig taken out, the rest sorts to api_id=1, plain, sid=. The line "sid="
  // stays, although its value is empty.
  const SigCheck check = CheckSig("&sig=" + sig + "&&sid=&plain&api_id=1&", kUserId, kSecret);
  EXPECT_TRUE(check.matches);
  EXPECT_EQ(check.expected.sorted_lines, (Lines{"api_id=1", "plain", "sid="}));
}

// Field names are decoded before the sig fields are counted: "s%69g" is "sig", since 0x69 is the
// letter i, so that body holds two. A bad escape is refused even when the body has its one sig.
TEST(CheckSig, MalformedBodiesAreRefusedSayingWhy) {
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
    // ADD_FAILURE records a body that was accepted without ending the test, so the remaining cases
    // still run.
    try {
      CheckSig(c.body, kUserId, kSecret);
      ADD_FAILURE() << "checked";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

// Pins the wording for each cause. The line for kNoneOfTheCommon speaks of an unexplained
// mismatch, so it does not suit a check that matched, though that carries the same value.
TEST(CheckSig, EachCauseHasItsLine) {
  EXPECT_EQ(LikelyCauseLine(SigMistake::kUnsortedLines),
            "likely cause: the lines were not sorted before signing");
  EXPECT_EQ(LikelyCauseLine(SigMistake::kEncodedValues),
            "likely cause: the values were signed percent-encoded");
  EXPECT_EQ(LikelyCauseLine(SigMistake::kNoUserId), "likely cause: the user id was left out");
  EXPECT_EQ(LikelyCauseLine(SigMistake::kNoSecret), "likely cause: the secret was left out");
  EXPECT_EQ(LikelyCauseLine(SigMistake::kSecretFirst), "likely cause: the secret was put first");
  EXPECT_EQ(LikelyCauseLine(SigMistake::kSigLineSigned),
            "likely cause: the sig line itself was signed");
  EXPECT_EQ(LikelyCauseLine(SigMistake::kUpperCaseHex),
            "likely cause: the hex digits are upper case");
  EXPECT_EQ(LikelyCauseLine(SigMistake::kNoneOfTheCommon),
            "likely cause: none of the common mistakes");
}

}  // namespace
}  // namespace vkprobe::request
