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
#include "form.h"
#include "log_line.h"
#include "md5_oracle.h"
#include "options.h"
#include "signature.h"

namespace vkprobe::sandbox {
namespace {

constexpr char kSecret[] = "T3stS3cr3t";
constexpr char kUserId[] = "1234567";

// A call's body as a client that encodes nothing sends it.
std::string Body(const std::vector<std::string>& lines) {
  std::string body;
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
  EXPECT_TRUE(
      CheckSignature(kUserId, "sig=d8b50fa51c8a7a3677e0833be618bc75&" + sorted, kSecret).valid);
  const std::string byte_order =
      "Test=1&api_id=270415&fields=first_name,last_name&method=getProfiles&sid=abc&uids=1234567";
  // md5("1234567Test=1api_id=270415fields=first_name,last_namemethod=getProfilessid=abc
  //      uids=1234567T3stS3cr3t"): signed and sent in byte order.
  const SignatureVerdict bytes =
      CheckSignature(kUserId, byte_order + "&sig=eca08a59c9886ec3bfa43e3963e2e01b", kSecret);
  EXPECT_FALSE(bytes.valid);
  EXPECT_EQ(bytes.cause, "likely cause: the lines were sorted in byte order");
  EXPECT_FALSE(CheckSignature(kUserId, byte_order + right, kSecret).valid);
  EXPECT_FALSE(CheckSignature("7654321", sorted + right, kSecret).valid);
}

TEST(SandboxSignature, ItsFailureNamesTheDigestedLinesInOrderButNoSecretOrSession) {
  Sessions sessions;
  const std::string sid = sessions.Open(64);
  const Account account{"270415", kSecret, kUserId};
  const ApiAnswer answer =
      AnswerApiCall(account, sessions, "api_id=270415&sid=" + sid + "&Test=1&sig=0123", 1700000000);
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
  auto sig = [&](const std::string& secret) {
    return test::Md5Hex(kUserId + ("api_id=270415method=getProfilessid=" + sid) + secret);
  };
  std::string upper = sig(kSecret);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
    const ApiAnswer answer = AnswerApiCall(account, sessions, c.body, 1700000000);
    EXPECT_EQ(answer.json, "{\"error\":{\"error_code\":4,\"error_msg\":\"Incorrect signature\"}}");
    EXPECT_TRUE(answer.outcome.ends_with("; " + c.cause)) << answer.outcome;
    EXPECT_EQ(answer.outcome.find(kSecret), std::string::npos);
    EXPECT_EQ(answer.outcome.find(sid), std::string::npos);
  }
}

TEST(SandboxSignature, ChecksTheDecodedValuesAsTyped) {
  // md5("1234567api_id=270415message=a b&c+1 2sid=abcT3stS3cr3t")
  const std::string body = "api_id=270415&message=a%20b%26c%2B1+2&sid=abc&sig=";
  const std::string good = "5486f5d1917ebac46b0db26c91256492";
  EXPECT_TRUE(CheckSignature(kUserId, body + good, kSecret).valid);
  EXPECT_FALSE(CheckSignature(kUserId, body + "0" + good.substr(1), kSecret).valid);
  EXPECT_FALSE(CheckSignature(kUserId, "api_id=270415&sid=abc", kSecret).valid);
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
      {"getProfiles of the ids listed, made-up names for others",
       {"api_id=270415", "method=getProfiles", "sid=" + sid, "uids=0042, 1234567,9"},
       true,
       "{\"response\":[{\"uid\":42,\"first_name\":\"Мария\",\"last_name\":\"Попова\"},"
       "{\"uid\":1234567,\"first_name\":\"Иван\",\"last_name\":\"Петров\"},"
       "{\"uid\":9,\"first_name\":\"Михаил\",\"last_name\":\"Орлов\"}]}"},
      {"getProfiles of an id that is not a number",
       {"api_id=270415", "method=getProfiles", "sid=" + sid, "uids=1,x"},
       true,
       "{\"error\":{\"error_code\":113,\"error_msg\":\"Invalid user id\"}}"},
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
    if (c.sign) {
      std::string run;
      for (const std::string& line : lines) run += line;
      lines.push_back("sig=" + test::Md5Hex(kUserId + run + kSecret));
    }
    EXPECT_EQ(AnswerApiCall(account, sessions, Body(lines), 1700000000).json, c.json);
  }
}

const char* NoVariables(const char*) { return nullptr; }

const char* TestVariables(const char* name) {
  if (name == std::string_view(kSecretVariable)) return kSecret;
  if (name == std::string_view(kPasswordVariable)) return "pw";
  return nullptr;
}

std::string OptionsError(std::vector<const char*> argv, const Environment& environment) {
  argv.insert(argv.begin(), "vkprobe-sandbox");
  try {
    ParseOptions(static_cast<int>(argv.size()), argv.data(), environment);
  } catch (const std::invalid_argument& e) {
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
  EXPECT_TRUE(o.short_session);
  EXPECT_EQ(o.port, 0);

  EXPECT_THROW(ParseOptions(std::size(full) - 5, full, TestVariables), std::invalid_argument);
  EXPECT_EQ(OptionsError({"--port", "70000"}, TestVariables),
            "--port wants a number from 0 to 65535");
  EXPECT_EQ(OptionsError({"--verbose", "1"}, TestVariables), "unknown option --verbose");
  EXPECT_EQ(OptionsError({"--app-id", "1", "--user", "u", "--user-id", "2"}, NoVariables),
            "--secret-file or the variable VKPROBE_SANDBOX_SECRET is missing");
}

TEST(SandboxOptions, RefusesASecretOrPasswordOnTheCommandLineWithoutRepeatingIt) {
  EXPECT_EQ(OptionsError({"--app-id", "1", "--secret", kSecret}, TestVariables),
            "--secret is refused: the command line shows in ps to every user of the machine; use "
            "the variable VKPROBE_SANDBOX_SECRET or --secret-file FILE");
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
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp: cannot make " + name);
    path_ = name;
  }
  ~PrivateDirectory() { std::filesystem::remove_all(path_); }
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(SandboxOptions, ReadsTheSecretAndPasswordFromFilesBeforeTheVariables) {
  const PrivateDirectory private_dir;
  const std::string& dir = private_dir.Path();
  const std::string secret_file = dir + "/sandbox-secret", password_file = dir + "/sandbox-pass";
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
  const Options o = ParseOptions(std::size(argv), argv, TestVariables);
  EXPECT_EQ(o.secret, "F1leS3cr3t");
  EXPECT_EQ(o.password, "file pw");

  std::ofstream(secret_file, std::ios::trunc) << "\n";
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
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(OptionsError(
                {"--app-id", "1", "--user", "u", "--user-id", "2", "--password-file", fifo.c_str()},
                TestVariables),
            "--password-file: cannot read the file " + fifo + ": Is a FIFO, not a regular file");
}

TEST(SandboxLog, EscapesEveryByteOutsidePrintableAscii) {
  EXPECT_EQ(LogLine("GET", "/\nGET /x 200 ok\x1b[31m\\", 404, ""),
            "GET /\\x0AGET /x 200 ok\\x1B[31m\\x5C 404 -\n");
  EXPECT_EQ(EscapeForLog("\xD0\x98\x7f\t~ "), "\\xD0\\x98\\x7F\\x09~ ");
}

}  // namespace
}  // namespace vkprobe::sandbox
