// The stand-in service's own checks. Its signature is the independent oracle for the
// program's, so its digests are pinned to values computed outside both (md5sum).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "api.h"
#include "form.h"
#include "options.h"
#include "signature.h"

namespace vkprobe::sandbox {
namespace {

constexpr char kSecret[] = "T3stS3cr3t";
constexpr char kUserId[] = "1234567";

TEST(SandboxSignature, SortsByNameInByteOrderAndLeavesSigOut) {
  // md5("1234567api_id=270415method=getProfilessid=abcT3stS3cr3t")
  EXPECT_EQ(ExpectedSignature(
                kUserId, {"sid=abc", "method=getProfiles", "api_id=270415", "sig=ffff"}, kSecret),
            "a875d2d2d717f262493ce43a194b5251");
  // Upper case sorts before lower case; lines of one name keep the order sent.
  // md5("1234567Zeta=1alpha=2alpha=1T3stS3cr3t")
  EXPECT_EQ(ExpectedSignature(kUserId, {"alpha=2", "Zeta=1", "alpha=1"}, kSecret),
            "bd4f05b9cfaef86a94fa1d003595f3c1");
}

TEST(SandboxSignature, ChecksTheDecodedValuesAsTyped) {
  // md5("1234567api_id=270415message=a b&c+1 2sid=abcT3stS3cr3t")
  const std::string body = "api_id=270415&message=a%20b%26c%2B1+2&sid=abc&sig=";
  const std::string good = "5486f5d1917ebac46b0db26c91256492";
  EXPECT_TRUE(IsSignatureValid(kUserId, DecodeForm(body + good), kSecret));
  EXPECT_FALSE(IsSignatureValid(kUserId, DecodeForm(body + "0" + good.substr(1)), kSecret));
  EXPECT_FALSE(IsSignatureValid("7654321", DecodeForm(body + good), kSecret));
  EXPECT_FALSE(IsSignatureValid(kUserId, DecodeForm("api_id=270415&sid=abc"), kSecret));
}

TEST(SandboxForm, DecodesFieldsAndCookies) {
  EXPECT_EQ(DecodeForm("a=%D0%98+x&&b=%zz%4&c&d=x=y"),
            (std::vector<std::string>{"a=\xD0\x98 x", "b=%zz%4", "c", "d=x=y"}));
  EXPECT_EQ(FieldValue(DecodeForm("ab=1&a=2&a=3"), "a"), "2");
  EXPECT_EQ(FieldValue(DecodeForm("a=&b=1"), "a"), "");
  EXPECT_EQ(FieldValue(DecodeForm("c&b=1"), "c"), std::nullopt);

  EXPECT_EQ(CookieValue("remixchk=5;remixlang=0;remixsid=abc", "remixsid"), "abc");
  EXPECT_EQ(CookieValue("a=1; remixsid=def", "remixsid"), "def");
  EXPECT_EQ(CookieValue("xremixsid=abc", "remixsid"), std::nullopt);
}

struct ApiCase {
  const char* what;
  std::vector<std::string> lines;
  bool sign;
  std::string json;
};

TEST(SandboxApi, ChecksAppSessionAndSignatureBeforeTheMethod) {
  Sessions sessions;
  const std::string sid = sessions.Open(64);
  ASSERT_EQ(sid.size(), 64u);
  const Account account{"270415", kSecret, kUserId};
  const ApiCase cases[] = {
      {"getProfiles, with Cyrillic names",
       {"api_id=270415", "method=getProfiles", "sid=" + sid},
       true,
       "{\"response\":[{\"uid\":1234567,\"first_name\":\"Иван\",\"last_name\":\"Петров\"}]}"},
      {"getServerTime",
       {"api_id=270415", "method=getServerTime", "sid=" + sid},
       true,
       "{\"response\":1700000000}"},
      {"unknown method",
       {"api_id=270415", "method=wall.post", "sid=" + sid},
       true,
       "{\"error\":{\"error_code\":3,\"error_msg\":\"Unknown method passed\"}}"},
      {"wrong signature",
       {"api_id=270415", "method=getProfiles", "sid=" + sid, "sig=0"},
       false,
       "{\"error\":{\"error_code\":4,\"error_msg\":\"Incorrect signature\"}}"},
      {"session never handed out",
       {"api_id=270415", "method=getProfiles", "sid=" + std::string(64, 'a')},
       true,
       "{\"error\":{\"error_code\":5,\"error_msg\":\"User authorization failed\"}}"},
      {"no session",
       {"api_id=270415", "method=getProfiles"},
       true,
       "{\"error\":{\"error_code\":5,\"error_msg\":\"User authorization failed\"}}"},
      {"wrong application",
       {"api_id=1", "method=getProfiles", "sid=" + sid},
       true,
       "{\"error\":{\"error_code\":101,\"error_msg\":\"Invalid application API ID\"}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = c.lines;
    if (c.sign) lines.push_back("sig=" + ExpectedSignature(kUserId, lines, kSecret));
    EXPECT_EQ(AnswerApiCall(account, sessions, lines, 1700000000).json, c.json);
  }
}

TEST(SandboxOptions, NeedsTheWholeAccountAndNothingElse) {
  const char* full[] = {"vkprobe-sandbox",
                        "--app-id",
                        "270415",
                        "--secret",
                        kSecret,
                        "--user",
                        "u@example.com",
                        "--password",
                        "pw",
                        "--user-id",
                        kUserId,
                        "--port",
                        "0",
                        "--short-session"};
  const Options o = ParseOptions(std::size(full), full);
  EXPECT_EQ(o.app_id, "270415");
  EXPECT_EQ(o.user_id, kUserId);
  EXPECT_TRUE(o.short_session);
  EXPECT_EQ(o.port, 0);

  EXPECT_THROW(ParseOptions(std::size(full) - 5, full), std::invalid_argument);  // no --user-id
  const char* bad_port[] = {"vkprobe-sandbox", "--port", "70000"};
  EXPECT_THROW(ParseOptions(std::size(bad_port), bad_port), std::invalid_argument);
  const char* unknown[] = {"vkprobe-sandbox", "--verbose", "1"};
  EXPECT_THROW(ParseOptions(std::size(unknown), unknown), std::invalid_argument);
}

}  // namespace
}  // namespace vkprobe::sandbox
