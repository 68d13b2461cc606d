// The stand-in service's own checks. Its signature digests are pinned to values computed
// outside the program (md5sum, OpenSSL).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "api.h"
#include "captcha.h"
#include "expat_events.h"
#include "form.h"
#include "log_line.h"
#include "md5_oracle.h"
#include "options.h"
#include "request/line_sort.h"
#include "signature.h"

namespace vkprobe::sandbox {
namespace {

constexpr char kSecret[] = "T3stS3cr3t";
constexpr char kUserId[] = "1234567";

// A call's body as a client that encodes nothing sends it.
std::string Body(const std::vector<std::string>& lines) {
  std::string body;
  // The separator goes before a line once the body holds something, so none is left at the end. A
  // line that contains "&" or "%" must come already encoded.
  for (const std::string& line : lines) body += (body.empty() ? "" : "&") + line;
  return body;
}

// The verdict is the program's own check: the lines in an order the program's sort can give,
// and their digest in that order.
TEST(SandboxSignature, AcceptsLinesInTheProgramsOrderOnlyWhenTheirDigestIsTheSig) {
  // The program ranks whole lines ignoring case, so "Test=1" comes after "sid=abc"; in byte
  // order it would come first.
  const std::string sorted =
      "api_id=270415&fields=first_name,last_name&method=getProfiles&sid=abc&Test=1&uids=1234567";
  // md5("1234567api_id=270415fields=first_name,last_namemethod=getProfilessid=abcTest=1
  //      uids=1234567T3stS3cr3t")
  const std::string right = "&sig=d8b50fa51c8a7a3677e0833be618bc75";
  EXPECT_TRUE(CheckSignature(kUserId, sorted + right, kSecret).valid);
  // The sig field may stand first as well: it is taken out before the order of the other lines is
  // judged.
  EXPECT_TRUE(
      CheckSignature(kUserId, "sig=d8b50fa51c8a7a3677e0833be618bc75&" + sorted, kSecret).valid);
  const std::string byte_order =
      "Test=1&api_id=270415&fields=first_name,last_name&method=getProfiles&sid=abc&uids=1234567";
  // md5("1234567Test=1api_id=270415fields=first_name,last_namemethod=getProfilessid=abc
  //      uids=1234567T3stS3cr3t"): signed and sent in byte order.
  const SignatureVerdict bytes =
      CheckSignature(kUserId, byte_order + "&sig=eca08a59c9886ec3bfa43e3963e2e01b", kSecret);
  // This sig is the true digest of the lines as sent, and the call is still refused: the order is
  // part of the verdict, not just the digest.
  EXPECT_FALSE(bytes.valid);
  EXPECT_EQ(bytes.cause, "likely cause: the lines were sorted in byte order");
  // The reverse case: the sig is right for the sorted lines, but the lines came in another order.
  EXPECT_FALSE(CheckSignature(kUserId, byte_order + right, kSecret).valid);
  // The user id is digested though it is not in the body, so the same call fails for another user.
  EXPECT_FALSE(CheckSignature("7654321", sorted + right, kSecret).valid);
}

TEST(SandboxSignature, ItsFailureNamesTheDigestedLinesInOrderButNoSecretOrSession) {
  Sessions sessions;
  const std::string sid = sessions.Open(64);
  const Account account{"270415", kSecret, kUserId};
  // The sig is wrong on purpose. The session id is a real one from the store, so its absence from
  // the log text below shows that it was replaced.
  const ApiAnswer answer =
      Api(account, sessions, {}).Answer("api_id=270415&sid=" + sid + "&Test=1&sig=0123", {});
  EXPECT_EQ(answer.outcome,
            "error 4 Incorrect signature; digested: user id \"1234567\", then \"api_id=270415\" "
            "\"sid=(session id)\" \"Test=1\", then the secret; "
            "likely cause: none of the common mistakes");
}

// The program's own check gives the verdict and names the cause. The log names no
// secret and no session id.
TEST(SandboxSignature, ItsFailureNamesTheLikelyCause) {
  Sessions sessions;
  const std::string sid = sessions.Open(64);
  const Account account{"270415", kSecret, kUserId};
  const std::string sorted = "api_id=270415&method=getProfiles&sid=" + sid;
  // Takes the secret as an argument so that one run of lines can be signed without it: sig("")
  // gives the mistake of the first row.
  auto sig = [&](const std::string& secret) {
    return test::Md5Hex(kUserId + ("api_id=270415method=getProfilessid=" + sid) + secret);
  };
  std::string upper = sig(kSecret);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // In the last row the form decoder leaves "%zz" as it is, so the call gets as far as the
  // signature check and fails there with error 4. The search for a cause is stricter and refuses
  // the escape, and its message then takes the place of a cause.
  const struct {
    const char* what;
    std::string body;
    std::string cause;
  } cases[] = {
      {"the secret left out", sorted + "&sig=" + sig(""), "likely cause: the secret was left out"},
      {"upper-case hex", sorted + "&sig=" + upper, "likely cause: the hex digits are upper case"},
      {"signed sorted, sent in another order",
       "sid=" + sid + "&method=getProfiles&api_id=270415&sig=" + sig(kSecret),
       "likely cause: the lines were sent in another order than signed"},
      {"a bad percent escape, which the stand-in itself lets through",
       "api_id=270415&method=getProfiles%zz&sid=" + sid + "&sig=0",
       "no likely cause: bad percent escape \"%zz\" in the field named \"method\" (\"%\" takes "
       "two hexadecimal digits)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ApiAnswer answer = Api(account, sessions, {}).Answer(c.body, {});
    // The calls name no format, so the client's answer is XML; the cause is looked for in the
    // outcome, the text meant for the log.
    EXPECT_NE(answer.body.find("<error_code>4</error_code>"), std::string::npos) << answer.body;
    EXPECT_TRUE(answer.outcome.ends_with("; " + c.cause)) << answer.outcome;
    EXPECT_EQ(answer.outcome.find(kSecret), std::string::npos);
    EXPECT_EQ(answer.outcome.find(sid), std::string::npos);
  }
}

TEST(SandboxSignature, ChecksTheDecodedValuesAsTyped) {
  // md5("1234567api_id=270415message=a b&c+1 2sid=abcT3stS3cr3t")
  const std::string body = "api_id=270415&message=a%20b%26c%2B1+2&sid=abc&sig=";
  const std::string good = "5486f5d1917ebac46b0db26c91256492";
  // "%2B" decodes to a plus and a bare "+" to a space, so "1+2" is digested as "1 2".
  EXPECT_TRUE(CheckSignature(kUserId, body + good, kSecret).valid);
  // Swaps the first digit, 5, for 0 and keeps the length, so the refusal comes from the value and
  // not from a malformed sig.
  EXPECT_FALSE(CheckSignature(kUserId, body + "0" + good.substr(1), kSecret).valid);
  // A body without a sig is refused, not let through as unsigned.
  EXPECT_FALSE(CheckSignature(kUserId, "api_id=270415&sid=abc", kSecret).valid);
}

TEST(SandboxForm, DecodesFieldsAndCookies) {
  // An empty field between two "&" is dropped. Escapes that are malformed ("%zz") or cut short
  // ("%4") stay as text, and a later "=" belongs to the value.
  EXPECT_EQ(DecodeForm("a=%D0%98+x&&b=%zz%4&c&d=x=y"),
            (std::vector<std::string>{"a=\xD0\x98 x", "b=%zz%4", "c", "d=x=y"}));
  // The whole name must match, so "ab" is passed over, and the first of two equal names wins.
  EXPECT_EQ(FieldValue(DecodeForm("ab=1&a=2&a=3"), "a"), "2");
  EXPECT_EQ(FieldValue(DecodeForm("a=&b=1"), "a"), "");
  // A field without "=" has no value at all, unlike "a=" above, whose value is the empty string.
  EXPECT_EQ(FieldValue(DecodeForm("c&b=1"), "c"), std::nullopt);

  // Cookies may be split by ";" with or without a blank after it, and a name that merely ends in
  // the one sought doesn't match.
  EXPECT_EQ(CookieValue("remixchk=5;remixlang=0;remixsid=abc", "remixsid"), "abc");
  EXPECT_EQ(CookieValue("a=1; remixsid=def", "remixsid"), "def");
  EXPECT_EQ(CookieValue("xremixsid=abc", "remixsid"), std::nullopt);
}

struct ApiCase {
  const char* what;
  // Listed in the program's sort order, because the test digests them as they stand.
  std::vector<std::string> lines;
  // False where the lines already bring a sig of their own, as the wrong-signature row does.
  bool sign;
  std::string answer;  // the whole body of an answer, or the log's "error N message"
};

constexpr Now kNow{1700000000, 0};

TEST(SandboxApi, ChecksAppSessionAndSignatureBeforeTheMethod) {
  Sessions sessions;
  const std::string sid = sessions.Open(64);
  ASSERT_EQ(sid.size(), 64u);
  const Account account{"270415", kSecret, kUserId};
  // Several rows pin lenient reading: "0042" is id 42, blanks around ids are skipped, and both the
  // name "FORMAT" and the value "Json" match whatever their case. "jsonp" is not JSON and falls
  // back to XML, whereas a callback gives JSONP without any format. The session that was never
  // handed out has the usual 64 characters, so it fails for being unknown and not for its length.
  const ApiCase cases[] = {
      {"getProfiles, with Cyrillic names",
       {"api_id=270415", "format=JSON", "method=getProfiles", "sid=" + sid},
       true,
       "{\"response\":[{\"uid\":1234567,\"first_name\":\"Иван\",\"last_name\":\"Петров\"}]}"},
      {"getProfiles of the ids listed, made-up names for others",
       {"api_id=270415", "format=json", "method=getProfiles", "sid=" + sid, "uids=0042, 1234567,9"},
       true,
       "{\"response\":[{\"uid\":42,\"first_name\":\"Мария\",\"last_name\":\"Попова\"},"
       "{\"uid\":1234567,\"first_name\":\"Иван\",\"last_name\":\"Петров\"},"
       "{\"uid\":9,\"first_name\":\"Михаил\",\"last_name\":\"Орлов\"}]}"},
      {"getProfiles in XML, the default",
       {"api_id=270415", "method=getProfiles", "sid=" + sid, "uids=9"},
       true,
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<response list=\"true\">\n <user>\n"
       "  <uid>9</uid>\n  <first_name>Михаил</first_name>\n  <last_name>Орлов</last_name>\n"
       " </user>\n</response>\n"},
      {"friends.get in JSONP",
       {"api_id=270415", "callback=on_1.$x", "method=friends.get", "sid=" + sid},
       true,
       "on_1.$x({\"response\":[1045,20371,333148]});"},
      {"getServerTime, FORMAT=Json",
       {"api_id=270415", "FORMAT=Json", "method=getServerTime", "sid=" + sid},
       true,
       "{\"response\":1700000000}"},
      {"a format that is not JSON is XML",
       {"api_id=270415", "format=jsonp", "method=getUserSettings", "sid=" + sid},
       true,
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<response>15</response>\n"},
      {"getProfiles of an id that is not a number",
       {"api_id=270415", "method=getProfiles", "sid=" + sid, "uids=1,x"},
       true,
       "error 113 Invalid user id"},
      {"unknown method",
       {"api_id=270415", "method=wall.get", "sid=" + sid},
       true,
       "error 3 Unknown method passed"},
      {"a callback that names no function",
       {"api_id=270415", "callback=1x", "method=getServerTime", "sid=" + sid},
       true,
       "error 100 One of the parameters specified was missing or invalid: callback is invalid"},
      {"wall.post without a message",
       {"api_id=270415", "method=wall.post", "sid=" + sid},
       true,
       "error 100 One of the parameters specified was missing or invalid: message is undefined"},
      {"wrong signature",
       {"api_id=270415", "method=getProfiles", "sid=" + sid, "sig=0"},
       false,
       "error 4 Incorrect signature"},
      {"session never handed out",
       {"api_id=270415", "method=getProfiles", "sid=" + std::string(64, 'a')},
       true,
       "error 5 User authorization failed"},
      {"no session",
       {"api_id=270415", "method=getProfiles"},
       true,
       "error 5 User authorization failed"},
      {"wrong application",
       {"api_id=1", "method=getProfiles", "sid=" + sid},
       true,
       "error 101 Invalid application API ID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = c.lines;
    if (c.sign) {
      std::string run;
      for (const std::string& line : lines) run += line;
      lines.push_back("sig=" + test::Md5Hex(kUserId + run + kSecret));
    }
    Behaviour behaviour;
    // Keeps the wall.post row from ending in a captcha request instead of the missing message it
    // is about.
    behaviour.captcha = Behaviour::Captcha::kOff;
    // A new Api for each row: the rows share one moment, and a single Api would refuse the fourth
    // accepted call under the rate limit.
    const ApiAnswer answer = Api(account, sessions, behaviour).Answer(Body(lines), kNow);
    // Compared as a prefix because an outcome may go on, as error 4 does with the digested lines
    // and the cause.
    if (c.answer.starts_with("error ")) {
      EXPECT_TRUE(answer.outcome.starts_with(c.answer)) << answer.outcome;
    } else {
      EXPECT_EQ(answer.body, c.answer);
    }
  }
}

// The error object as the service shapes it in each format, each line of the call as it came
// (sig too), bytes that XML or JSON cannot carry replaced; expat reads the XML back.
TEST(SandboxApi, ErrorObjectsInEachFormat) {
  Sessions sessions;
  const Account account{"270415", kSecret, kUserId};
  // The value decodes to "<", "&", a quote, byte 0x01 and byte 0xFF. There is no sid, so the call
  // fails with error 5 and needs no sig.
  const std::string body = "api_id=270415&method=x&a=%3C%26%22%01%FF";
  const auto answer = [&](const std::string& extra) {
    return Api(account, sessions, {}).Answer(body + extra, kNow);
  };
  const ApiAnswer xml = answer("");
  EXPECT_EQ(xml.content_type, "text/xml; charset=utf-8");
  // XML 1.0 can't carry 0x01 even as a reference, so that byte and 0xFF each become U+FFFD. The
  // quote stays bare, which is allowed in element text.
  EXPECT_EQ(xml.body,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<error>\n <error_code>5</error_code>\n"
            " <error_msg>User authorization failed</error_msg>\n <request_params list=\"true\">\n"
            "  <param>\n   <key>api_id</key>\n   <value>270415</value>\n  </param>\n"
            "  <param>\n   <key>method</key>\n   <value>x</value>\n  </param>\n"
            "  <param>\n   <key>a</key>\n   <value>&lt;&amp;\"\xEF\xBF\xBD\xEF\xBF\xBD</value>\n"
            "  </param>\n </request_params>\n</error>\n");
  const auto events = ExpatEvents(xml.body);
  ASSERT_TRUE(events);
  // Expat gives "<" and "&" back unescaped, which shows that the escaping is undone by a parser
  // other than the program's own.
  EXPECT_NE(std::find(events->begin(), events->end(), "text <&\"\xEF\xBF\xBD\xEF\xBF\xBD"),
            events->end());
  const ApiAnswer json = answer("&format=JSON&sig=s");
  EXPECT_EQ(json.content_type, "application/json; charset=utf-8");
  // JSON has an escape for 0x01, so here 0xFF alone is replaced.
  EXPECT_EQ(json.body,
            "{\"error\":{\"error_code\":5,\"error_msg\":\"User authorization failed\","
            "\"request_params\":[{\"key\":\"api_id\",\"value\":\"270415\"},"
            "{\"key\":\"method\",\"value\":\"x\"},"
            "{\"key\":\"a\",\"value\":\"<&\\\"\\u0001\xEF\xBF\xBD\"},"
            "{\"key\":\"format\",\"value\":\"JSON\"},{\"key\":\"sig\",\"value\":\"s\"}]}}");
  const ApiAnswer jsonp = answer("&callback=cb");
  EXPECT_EQ(jsonp.content_type, "application/javascript; charset=utf-8");
  // The callback wraps the same error object in a call, so failures reach a JSONP client as well.
  EXPECT_TRUE(jsonp.body.starts_with("cb({\"error\":{\"error_code\":5,")) << jsonp.body;
  EXPECT_TRUE(jsonp.body.ends_with("{\"key\":\"callback\",\"value\":\"cb\"}]}});")) << jsonp.body;
}

// A signed call of `method` with `lines`, sent at `ms` on the steady clock.
class SignedCalls {
 public:
  explicit SignedCalls(Behaviour behaviour) : api_(account_, sessions_, behaviour) {}

  ApiAnswer Call(std::int64_t ms, std::vector<std::string> lines) {
    // Adds the lines a call needs, so a test names just its method and parameters, in whatever
    // order: the sort below puts them in place.
    lines.insert(lines.begin(), {"api_id=270415", "format=JSON", "sid=" + sid_});
    // In the program's order, as the stand-in checks it; the digest is OpenSSL's.
    request::SortLines(lines);
    std::string run;
    for (const std::string& line : lines) run += line;
    // Added after the run is built, since the sig is not part of its own digest.
    lines.push_back("sig=" + test::Md5Hex(kUserId + run + kSecret));
    // Just the steady time moves between calls; the wall clock stays at kNow.
    return api_.Answer(Body(lines), {kNow.seconds, ms});
  }
  // The code of the answer's error object, 0 for an answer.
  int Code(std::int64_t ms, std::vector<std::string> lines) {
    const std::string body = Call(ms, std::move(lines)).body;
    // Relies on Call asking for JSON: an XML error would not start this way and would be read as
    // success.
    if (!body.starts_with("{\"error\":{\"error_code\":")) return 0;
    // stoi stops at the first character that is no digit, so "14," followed by the message gives
    // 14.
    return std::stoi(body.substr(std::string_view("{\"error\":{\"error_code\":").size()));
  }
  // Lets a test look up a captcha's code, which a real user would read from the image.
  Api& Service() { return api_; }

 private:
  // Declaration order is construction order: sid_ needs sessions_, and api_ needs both the account
  // and the sessions, so it comes last.
  Sessions sessions_;
  const std::string sid_ = sessions_.Open(64);
  const Account account_{"270415", kSecret, kUserId};
  Api api_;
};

Behaviour WithoutCaptcha() {
  // The rate limit and flood control keep their defaults, which are on.
  Behaviour behaviour;
  behaviour.captcha = Behaviour::Captcha::kOff;
  return behaviour;
}

// Three calls a second: the fourth within the second after the first is refused, and not
// counted; at the second's end the next goes through. Off, nothing is refused.
TEST(SandboxApi, RateLimitAtTheSecondAndPastIt) {
  SignedCalls calls(WithoutCaptcha());
  const std::vector<std::string> time = {"method=getServerTime"};
  EXPECT_EQ(calls.Code(5000, time), 0);
  EXPECT_EQ(calls.Code(5001, time), 0);
  EXPECT_EQ(calls.Code(5002, time), 0);
  // The calls at 5000, 5001 and 5002 still fill the second, so this one gets error 6. Had it been
  // counted, the call at 6000 would find 5001, 5002 and 5999 ahead of it and be refused too.
  EXPECT_EQ(calls.Code(5999, time), 6);
  // The call at 5000 is now a full second old and drops out. That frees one place, so the second
  // call at 6000 is refused and the one at 6001 takes the place of 5001.
  EXPECT_EQ(calls.Code(6000, time), 0);
  EXPECT_EQ(calls.Code(6000, time), 6);
  EXPECT_EQ(calls.Code(6001, time), 0);
  Behaviour off = WithoutCaptcha();
  off.rate_limit = false;
  SignedCalls unlimited(off);
  // Ten calls in the same millisecond, far past the limit of three.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(unlimited.Code(0, time), 0);
}

TEST(SandboxApi, FloodControlWithinAMinuteAndPastIt) {
  SignedCalls calls(WithoutCaptcha());
  const std::vector<std::string> post = {"message=привет", "method=wall.post"};
  // Flood control looks at repeated content: the same post 59,999 ms later gets error 9, another
  // message at that moment goes through, and at 60,000 ms the first is allowed again. No second
  // holds more than three of these calls, so error 6 can't get in the way.
  EXPECT_EQ(calls.Call(0, post).body, "{\"response\":{\"post_id\":1}}");
  EXPECT_EQ(calls.Code(59'999, post), 9);
  EXPECT_EQ(calls.Code(59'999, {"message=другое", "method=wall.post"}), 0);
  EXPECT_EQ(calls.Code(60'000, post), 0);
  Behaviour off = WithoutCaptcha();
  off.flood_control = false;
  SignedCalls repeated(off);
  EXPECT_EQ(repeated.Code(0, post), 0);
  // Two seconds later, well within the minute that would otherwise block the same post.
  EXPECT_EQ(repeated.Code(2000, post), 0);
}

std::string Member(const std::string& json, const std::string& name) {
  // Finds a member with a string value; a number doesn't match because the opening quote is part
  // of the search.
  const std::size_t at = json.find("\"" + name + "\":\"");
  if (at == std::string::npos) return "";
  // Skips the name and four more characters: its two quotes, the colon and the opening quote of
  // the value. For "captcha_sid", 11 long, the value starts 15 characters on. The value ends at
  // the next quote, so this suits values without escaped quotes.
  const std::size_t start = at + name.size() + 4;
  return json.substr(start, json.find('"', start) - start);
}

// A post asks for a captcha; a wrong key asks again with a new one, the old one used up; the
// code of the image makes the call go through, once.
TEST(SandboxApi, CaptchaRoundTrip) {
  // Default behaviour, which asks for a captcha on posts. The calls below are two seconds apart to
  // stay clear of the rate limit.
  SignedCalls calls({});
  const std::vector<std::string> post = {"message=x", "method=wall.post"};
  const std::string first = calls.Call(0, post).body;
  const std::string sid = Member(first, "captcha_sid");
  ASSERT_FALSE(sid.empty()) << first;
  EXPECT_EQ(Member(first, "captcha_img"), "/captcha.php?sid=" + sid);
  const auto code = calls.Service().CaptchaStore().CodeOf(sid);
  ASSERT_TRUE(code);
  EXPECT_GE(code->size(), 4u);
  EXPECT_LE(code->size(), 6u);
  const auto with = [&](const std::string& captcha_sid, const std::string& key) {
    // The order of these lines doesn't matter, as Call sorts them before signing.
    std::vector<std::string> lines = {"captcha_key=" + key, "captcha_sid=" + captcha_sid};
    lines.insert(lines.end(), post.begin(), post.end());
    return lines;
  };
  // The right code with one more digit is wrong whatever the code was.
  const std::string wrong = calls.Call(2000, with(sid, *code + "0")).body;
  EXPECT_TRUE(wrong.starts_with("{\"error\":{\"error_code\":14,")) << wrong;
  const std::string again = Member(wrong, "captcha_sid");
  EXPECT_NE(again, sid);
  // A wrong try uses up the captcha, so its code is gone, and the next call fails even with the
  // right one.
  EXPECT_FALSE(calls.Service().CaptchaStore().CodeOf(sid));
  EXPECT_EQ(calls.Code(4000, with(sid, *code)), 14);  // used up
  const std::string next = Member(calls.Call(6000, post).body, "captcha_sid");
  const auto next_code = calls.Service().CaptchaStore().CodeOf(next);
  ASSERT_TRUE(next_code);
  // The post gets id 1, so none of the earlier refused tries left a post behind.
  EXPECT_EQ(calls.Call(8000, with(next, *next_code)).body, "{\"response\":{\"post_id\":1}}");
  // The same call again within the minute gives 14 and not 9: the captcha is asked for before
  // flood control has its say.
  EXPECT_EQ(calls.Code(10'000, with(next, *next_code)), 14);

  Behaviour always;
  always.captcha = Behaviour::Captcha::kAlways;
  // With this setting even a method that posts nothing asks for a captcha.
  EXPECT_EQ(SignedCalls(always).Code(0, {"method=getServerTime"}), 14);
}

TEST(SandboxApi, AFailureForcedByTheSwitch) {
  Behaviour behaviour;
  behaviour.fail = 10;
  SignedCalls calls(behaviour);
  EXPECT_EQ(calls.Code(0, {"method=getServerTime"}), 10);
  // Another method at a later time fails in the same way, so the forced error is not used up by
  // the first call.
  EXPECT_EQ(calls.Code(5000, {"method=getProfiles"}), 10);
}

TEST(SandboxCaptcha, AnImageOfTheCodeInPng) {
  const std::string png = CaptchaPng("0123456789", 1);
  EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"));
  // 10 digits of 5 dots, 9 gaps of 2, margins of 3, each dot 4 pixels: 296 x 52.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x28\0\0\0\x34", 8));
  // The length, 12, is given because the text starts with NUL bytes and would otherwise be empty.
  // These are the bytes of the closing IEND chunk: zero length, name and checksum.
  EXPECT_TRUE(png.ends_with(std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12)));
  Captchas captchas;
  // An id that was never opened gives no image instead of an error.
  EXPECT_FALSE(captchas.Image("1"));
  const std::string sid = captchas.Open();
  EXPECT_TRUE(captchas.Image(sid));
  // Opens as many captchas again as the store may hold, which pushes out the oldest, the one
  // opened above. The store therefore stays bounded when captchas are asked for and never
  // answered.
  for (std::size_t i = 0; i < Captchas::kMaxOpen; ++i) captchas.Open();
  EXPECT_FALSE(captchas.CodeOf(sid));
}

// An environment with nothing set; a null pointer means unset, as with getenv.
const char* NoVariables(const char*) { return nullptr; }

const char* TestVariables(const char* name) {
  // Comparing through string_view compares the text; two plain pointers would be compared by
  // address.
  if (name == std::string_view(kSecretVariable)) return kSecret;
  if (name == std::string_view(kPasswordVariable)) return "pw";
  return nullptr;
}

std::string OptionsError(std::vector<const char*> argv, const Environment& environment) {
  // The parser expects the program's name in front, so tests list just the options.
  argv.insert(argv.begin(), "vkprobe-sandbox");
  try {
    ParseOptions(static_cast<int>(argv.size()), argv.data(), environment);
  } catch (const std::invalid_argument& e) {
    // Returns the message so that tests can compare the wording. Other exception types pass
    // through and fail the test.
    return e.what();
  }
  return "accepted";
}

TEST(SandboxOptions, NeedsTheWholeAccountAndNothingElse) {
  const char* full[] = {"vkprobe-sandbox", "--app-id", "270415", "--user", "u@example.com",
                        "--user-id",       kUserId,    "--port", "0",      "--short-session"};
  const Options o = ParseOptions(std::size(full), full, TestVariables);
  EXPECT_EQ(o.app_id, "270415");
  EXPECT_EQ(o.user_id, kUserId);
  EXPECT_EQ(o.secret, kSecret);
  EXPECT_EQ(o.password, "pw");
  // This switch takes no value, so the parser must not expect one after it at the end of the line.
  EXPECT_TRUE(o.short_session);
  EXPECT_EQ(o.port, 0);

  // Keeps the first five of ten entries: the program, the application id and the user. The user id
  // is then missing, and the call must throw.
  EXPECT_THROW(ParseOptions(std::size(full) - 5, full, TestVariables), std::invalid_argument);
  // The account is missing here as well, but the bad port is what gets reported: values are
  // checked while they are read, and completeness afterwards. The unknown option below is reported
  // ahead of the account in the same way.
  EXPECT_EQ(OptionsError({"--port", "70000"}, TestVariables),
            "--port wants a number from 0 to 65535");
  EXPECT_EQ(OptionsError({"--verbose", "1"}, TestVariables), "unknown option --verbose");
  // Both the secret and the password are missing; the secret is reported first.
  EXPECT_EQ(OptionsError({"--app-id", "1", "--user", "u", "--user-id", "2"}, NoVariables),
            "--secret-file or the variable VKPROBE_SANDBOX_SECRET is missing");
}

TEST(SandboxOptions, SwitchesTurnEachCaseOffOrForceIt) {
  const auto parsed = [](std::vector<const char*> more) {
    // The smallest account that parses, with secret and password from TestVariables, so a test
    // adds just the switches it is about.
    std::vector<const char*> argv = {"vkprobe-sandbox", "--app-id", "1", "--user", "u",
                                     "--user-id",       "2"};
    argv.insert(argv.end(), more.begin(), more.end());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), TestVariables).behaviour;
  };
  const Behaviour defaults = parsed({});
  EXPECT_EQ(defaults.captcha, Behaviour::Captcha::kPosts);
  EXPECT_TRUE(defaults.rate_limit);
  EXPECT_TRUE(defaults.flood_control);
  EXPECT_EQ(defaults.fail, 0);
  const Behaviour changed = parsed(
      {"--captcha", "always", "--rate-limit", "off", "--flood-control", "off", "--fail", "10"});
  EXPECT_EQ(changed.captcha, Behaviour::Captcha::kAlways);
  EXPECT_FALSE(changed.rate_limit);
  EXPECT_FALSE(changed.flood_control);
  EXPECT_EQ(changed.fail, 10);
  EXPECT_EQ(parsed({"--captcha", "off"}).captcha, Behaviour::Captcha::kOff);
  EXPECT_EQ(OptionsError({"--captcha", "on"}, TestVariables),
            "--captcha wants posts, always or off");
  EXPECT_EQ(OptionsError({"--rate-limit", "1"}, TestVariables), "--rate-limit wants on or off");
  // Code 14 is refused with a pointer to the captcha switch, since a forced 14 would need a
  // captcha to go with it. Code 8 is not one the service has, and gets the same message.
  EXPECT_EQ(OptionsError({"--fail", "14"}, TestVariables),
            "--fail wants one of 1, 2, 3, 5, 6, 7, 9, 10, 15, 100, 113 (for 14: --captcha always)");
  EXPECT_EQ(OptionsError({"--fail", "8"}, TestVariables),
            "--fail wants one of 1, 2, 3, 5, 6, 7, 9, 10, 15, 100, 113 (for 14: --captcha always)");
}

TEST(SandboxOptions, RefusesASecretOrPasswordOnTheCommandLineWithoutRepeatingIt) {
  EXPECT_EQ(OptionsError({"--app-id", "1", "--secret", kSecret}, TestVariables),
            "--secret is refused: the command line shows in ps to every user of the machine; use "
            "the variable VKPROBE_SANDBOX_SECRET or --secret-file FILE");
  // The form with "=" has to be caught as well; treated as an unknown option, it could be repeated
  // in the message together with the secret.
  EXPECT_EQ(OptionsError({"--secret=T3stS3cr3t"}, TestVariables),
            "--secret is refused: the command line shows in ps to every user of the machine; use "
            "the variable VKPROBE_SANDBOX_SECRET or --secret-file FILE");
  EXPECT_EQ(OptionsError({"--password", "pw"}, TestVariables),
            "--password is refused: the command line shows in ps to every user of the machine; "
            "use the variable VKPROBE_SANDBOX_PASSWORD or --password-file FILE");
}

// A directory of the test's own, readable by its user alone, gone when the test ends: another
// user's run on the same machine neither sees nor collides with its files.
class PrivateDirectory {
 public:
  PrivateDirectory() {
    std::string name = ::testing::TempDir() + "vkprobe-sandbox-test-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the writable buffer, and makes
    // the directory for its owner alone. If it fails, the constructor throws and the destructor
    // never runs, so nothing is removed.
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp: cannot make " + name);
    path_ = name;
  }
  ~PrivateDirectory() { std::filesystem::remove_all(path_); }
  // A copy would remove the same directory a second time, while the original was still in use.
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(SandboxOptions, ReadsTheSecretAndPasswordFromFilesBeforeTheVariables) {
  // Stays alive to the end of the test: dir refers to its path, and the files vanish with it.
  const PrivateDirectory private_dir;
  const std::string& dir = private_dir.Path();
  const std::string secret_file = dir + "/sandbox-secret", password_file = dir + "/sandbox-pass";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // parser reads it. The line break at the end, LF or CR LF, must be dropped, while the blank
  // inside the password stays.
  std::ofstream(secret_file) << "F1leS3cr3t\n";
  std::ofstream(password_file) << "file pw\r\n";
  const char* argv[] = {"vkprobe-sandbox",
                        "--app-id",
                        "1",
                        "--user",
                        "u",
                        "--user-id",
                        "2",
                        "--secret-file",
                        secret_file.c_str(),
                        "--password-file",
                        password_file.c_str()};
  // TestVariables offers a secret and a password too, so these results show that the files win.
  const Options o = ParseOptions(std::size(argv), argv, TestVariables);
  EXPECT_EQ(o.secret, "F1leS3cr3t");
  EXPECT_EQ(o.password, "file pw");

  std::ofstream(secret_file, std::ios::trunc) << "\n";
  // A file with nothing but a line break is an error. The parser must not quietly fall back to the
  // variable, which is set here.
  EXPECT_EQ(OptionsError({"--app-id", "1", "--user", "u", "--user-id", "2", "--secret-file",
                          secret_file.c_str()},
                         TestVariables),
            "--secret-file: " + secret_file + " is empty");
  EXPECT_EQ(OptionsError({"--app-id", "1", "--user", "u", "--user-id", "2", "--secret-file",
                          "/nonexistent/secret"},
                         TestVariables),
            "--secret-file: cannot read the file /nonexistent/secret: No such file or directory");
  // Read as the user's files are: a FIFO is refused at once instead of waited on.
  const std::string fifo = dir + "/sandbox-fifo";
  // Nothing ever writes to this FIFO, so a plain open for reading would block and hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(OptionsError(
                {"--app-id", "1", "--user", "u", "--user-id", "2", "--password-file", fifo.c_str()},
                TestVariables),
            "--password-file: cannot read the file " + fifo + ": Is a FIFO, not a regular file");
}

TEST(SandboxLog, EscapesEveryByteOutsidePrintableAscii) {
  // The line break in the path would otherwise start a second, made-up log entry. The backslash is
  // escaped too, as "\x5C", so a reader can tell it from the start of an escape. An empty last
  // argument is written as "-".
  EXPECT_EQ(LogLine("GET", "/\nGET /x 200 ok\x1b[31m\\", 404, ""),
            "GET /\\x0AGET /x 200 ok\\x1B[31m\\x5C 404 -\n");
  // Works byte by byte, so one Cyrillic letter gives two escapes with upper-case digits. "~" and
  // the space are the ends of the printable range and stay, while 0x7F just past it is escaped.
  EXPECT_EQ(EscapeForLog("\xD0\x98\x7f\t~ "), "\\xD0\\x98\\x7F\\x09~ ");
}

}  // namespace
}  // namespace vkprobe::sandbox
