// vkprobe-call as its own process against the scripted peer: each option, each exit status,
// what reaches the wire, and a secret that appears in no output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "md5_oracle.h"
#include "run_process.h"
#include "scripted_peer.h"

namespace vkprobe::call {
namespace {

using ::testing::AllOf;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::Matcher;
using ::testing::Not;
using ::testing::StartsWith;
using vkprobe::test::Md5Hex;
using vkprobe::test::OkAnswer;
using Environment = std::map<std::string, std::string>;

constexpr char kSecret[] = "T3stS3cr3t";

class CallTest : public ::testing::Test {
 protected:
  CallTest() {
    std::filesystem::create_directories(home_);
    std::ofstream(home_ / "params.txt") << "b=2\r\nc=3\n";
  }
  ~CallTest() override { std::filesystem::remove_all(home_); }

  // A user's environment with the settings in variables; the home and the settings directory
  // are empty ones of the test's own, so that no settings file of the machine's counts.
  Environment Base(const std::string& secret = kSecret) const {
    return {{"PATH", std::getenv("PATH")},
            {"HOME", home_.string()},
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"VKPROBE_APP_SECRET", secret},
            {"VKPROBE_SITE_ROOT", peer_.Url("")},
            {"VKPROBE_API_ENDPOINT", peer_.Url("/api.php")}};
  }

  test::ProcessResult Call(std::vector<std::string> args, const Environment& environment,
                           const std::string& input = "") const {
    args.insert(args.begin(), VKPROBE_CALL_PATH);
    return test::RunProcess(args, environment, input);
  }

  test::ScriptedPeer peer_;
  std::filesystem::path home_ =
      std::filesystem::temp_directory_path() / ("vkprobe-call-test-" + std::to_string(getpid()));
};

TEST_F(CallTest, OptionsAndExitStatuses) {
  const std::string head_end = "\r\n\r\n";
  const struct Row {
    const char* what;
    std::vector<std::string> args;
    Environment environment;  // over the base
    std::string input;
    std::optional<std::string> reply;  // none: nothing may reach the peer
    int status;
    Matcher<std::string> out, err, request;
  } rows[] = {
      {"the answer as it came",
       {"method=getProfiles"},
       {},
       "",
       OkAnswer(R"({"response":1})"),
       0,
       Eq(R"({"response":1})"),
       Eq(""),
       HasSubstr(head_end + "api_id=270415&method=getProfiles&sid=&sig=" +
                 Md5Hex(std::string("api_id=270415method=getProfilessid=") + kSecret))},
      {"converted as the answer box converts it",
       {},
       {},
       "",
       OkAnswer("a\xFF"
                "b \xD0"),
       0,
       Eq("a\xEF\xBF\xBD"
          "b \xEF\xBF\xBD"),
       Eq(""),
       ::testing::_},
      {"--pretty indents JSON, members in order, Cyrillic kept",
       {"--pretty"},
       {},
       "",
       OkAnswer(R"({"response":[{"uid":1,"first_name":"Павел"}]})"),
       0,
       Eq("{\n  \"response\": [\n    {\n      \"uid\": 1,\n      \"first_name\": \"Павел\"\n"
          "    }\n  ]\n}\n"),
       Eq(""),
       ::testing::_},
      {"--pretty leaves what is no JSON",
       {"--pretty"},
       {},
       "",
       OkAnswer("plain {text"),
       0,
       Eq("plain {text"),
       Eq(""),
       ::testing::_},
      {"the service's error object",
       {},
       {},
       "",
       OkAnswer(R"({"error":{"error_code":4,"error_msg":"Incorrect signature"}})"),
       2,
       Eq(R"({"error":{"error_code":4,"error_msg":"Incorrect signature"}})"),
       Eq(""),
       ::testing::_},
      {"an error status: the error box's text",
       {},
       {},
       "",
       "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops",
       1,
       Eq(""),
       Eq("HTTP/1.1 500 Internal Server Error.\nwhile posting to " + peer_.Url("/api.php") + "\n"),
       ::testing::_},
      {"--sid over VKPROBE_SID, user id from VKPROBE_UID",
       {"--sid", "s1", "method=a"},
       {{"VKPROBE_SID", "env"}, {"VKPROBE_UID", "77"}},
       "",
       OkAnswer("ok"),
       0,
       Eq("ok"),
       Eq(""),
       AllOf(HasSubstr("\r\nCookie: remixchk=5;remixlang=0;remixsid=s1\r\n"),
             HasSubstr(head_end + "api_id=270415&method=a&sid=s1&sig=" +
                       Md5Hex(std::string("77api_id=270415method=asid=s1") + kSecret)))},
      {"--uid= and --sid= forms, over the variables",
       {"--uid=", "--sid=x"},
       {{"VKPROBE_SID", "env"}, {"VKPROBE_UID", "77"}},
       "",
       OkAnswer("ok"),
       0,
       Eq("ok"),
       Eq(""),
       HasSubstr(head_end +
                 "api_id=270415&sid=x&sig=" + Md5Hex(std::string("api_id=270415sid=x") + kSecret))},
      {"lines from arguments, a file (CR LF) and standard input; -- before a dash line",
       {"a=1", "--params", (home_ / "params.txt").string(), "--params", "-", "--", "-d=4"},
       {},
       "e=5\n\nf=6",
       OkAnswer("ok"),
       0,
       Eq("ok"),
       Eq(""),
       HasSubstr(head_end + "-d=4&a=1&api_id=270415&b=2&c=3&e=5&f=6&sid=&sig=")},
      {"-v: the request and the answer head on standard error",
       {"-v", "method=a"},
       {},
       "",
       OkAnswer("ok"),
       0,
       Eq("ok"),
       AllOf(StartsWith("> POST /api.php HTTP/1.0\n> Connection: keep-alive\n"),
             HasSubstr("\n> \n> api_id=270415&method=a&sid=&sig="),
             HasSubstr("\n< HTTP/1.1 200 OK\n< Content-Length: 2\n")),
       ::testing::_},
      {"--curl: the command in place of the answer",
       {"--curl", "method=a"},
       {},
       "",
       OkAnswer(R"({"error":1})"),
       2,
       AllOf(StartsWith("curl --http1.0 \\\n  '" + peer_.Url("/api.php") + "'"),
             HasSubstr("  --data-binary 'api_id=270415&method=a&sid=&sig=")),
       Eq(""),
       ::testing::_},
      {"--curl after a failed answer: the command, then the error",
       {"--curl"},
       {},
       "",
       "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
       1,
       StartsWith("curl --http1.0"),
       Eq("HTTP/1.1 404 Not Found.\nwhile posting to " + peer_.Url("/api.php") + "\n"),
       ::testing::_},
      {"--dry-run sends nothing",
       {"--dry-run", "--uid", "9", "method=getProfiles"},
       {},
       "",
       std::nullopt,
       0,
       Eq("api_id=270415\nmethod=getProfiles\nsid=\nsig=" +
          Md5Hex(std::string("9api_id=270415method=getProfilessid=") + kSecret) +
          "\n\n9 | api_id=270415 | method=getProfiles | sid= | ••••••••••\n"),
       Eq(""),
       ::testing::_},
      {"--dry-run needs no addresses, and an empty user id shows",
       {"--dry-run", "method=getProfiles"},
       {{"VKPROBE_SITE_ROOT", ""}, {"VKPROBE_API_ENDPOINT", ""}},
       "",
       std::nullopt,
       0,
       Eq("api_id=270415\nmethod=getProfiles\nsid=\nsig=" +
          Md5Hex(std::string("api_id=270415method=getProfilessid=") + kSecret) +
          "\n\n\"\" | api_id=270415 | method=getProfiles | sid= | ••••••••••\n"),
       Eq(""),
       ::testing::_},
      {"--help needs no settings",
       {"--help"},
       {{"VKPROBE_APP_SECRET", ""}},
       "",
       std::nullopt,
       0,
       StartsWith("Usage: vkprobe-call [options] [LINE ...]\n"),
       Eq(""),
       ::testing::_},
      {"an unknown option",
       {"--sig=1"},
       {},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("unknown option --sig; see vkprobe-call --help.\n"),
       ::testing::_},
      {"an option without its value",
       {"--params"},
       {},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("option --params needs a value.\n"),
       ::testing::_},
      {"a parameter file that cannot be read",
       {"--params", "/nonexistent/p"},
       {},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("cannot read the parameter file /nonexistent/p.\n"),
       ::testing::_},
      {"a bad setting",
       {"method=a"},
       {{"VKPROBE_APP_SECRET", "short"}},
       "",
       std::nullopt,
       1,
       Eq(""),
       AllOf(HasSubstr("AppSecret"), Not(HasSubstr("short"))),
       ::testing::_},
      {"no server there",
       {},
       {{"VKPROBE_API_ENDPOINT", "http://127.0.0.1:9/api.php"}},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("Socket Error # 10061\r\nConnection refused.\n"
          "while posting to http://127.0.0.1:9/api.php\n"),
       ::testing::_},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::size_t before = peer_.Requests().size();
    if (row.reply) peer_.Script(*row.reply);
    Environment environment = Base();
    for (const auto& [name, value] : row.environment) environment[name] = value;
    const test::ProcessResult result = Call(row.args, environment, row.input);
    EXPECT_EQ(result.status, row.status);
    EXPECT_THAT(result.out, row.out);
    EXPECT_THAT(result.err, row.err);
    ASSERT_EQ(peer_.Requests().size(), before + (row.reply ? 1 : 0));
    if (row.reply) {
      EXPECT_THAT(peer_.Request(before), row.request);
    }
  }
}

// script(1) gives the program a terminal for its output, which turns LF into CR LF.
TEST_F(CallTest, JsonToATerminalIsIndented) {
  peer_.Script(OkAnswer(R"({"response":1})"));
  const test::ProcessResult result =
      test::RunProcess({"script", "--quiet", "--return", "--command",
                        std::string(VKPROBE_CALL_PATH) + " m=1", "/dev/null"},
                       Base());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "{\r\n  \"response\": 1\r\n}\r\n");
}

// A secret made for this run: in no output of any option, on no failure, and not on the wire.
TEST_F(CallTest, TheSecretAppearsNowhere) {
  std::mt19937 random(std::random_device{}());
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string secret;
  while (secret.size() < 10) secret += alphabet[random() % alphabet.size()];
  const Environment environment = Base(secret);

  const std::vector<std::string> args[] = {
      {"-v", "--curl", "method=getProfiles"},
      {"-v", "--pretty", "--sid", "s", "--uid", "1", "method=getProfiles"},
      {"--dry-run", "-v", "method=getProfiles"},
      {"-v", "method=fails"},
  };
  peer_.Script(OkAnswer(R"({"response":1})"));
  peer_.Script(OkAnswer(R"({"error":{"error_code":4,"error_msg":"Incorrect signature"}})"));
  peer_.Script("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
  for (const auto& call : args) {
    const test::ProcessResult result = Call(call, environment);
    EXPECT_THAT(result.out, Not(HasSubstr(secret)));
    EXPECT_THAT(result.err, Not(HasSubstr(secret)));
    EXPECT_FALSE(result.out.empty() && result.err.empty());
  }
  const test::ProcessResult invalid = Call({"method=a"}, [&] {
    Environment with_bad_secret = environment;
    with_bad_secret["VKPROBE_APP_SECRET"] = secret + "!";
    return with_bad_secret;
  }());
  EXPECT_EQ(invalid.status, 1);
  EXPECT_THAT(invalid.err, Not(HasSubstr(secret)));
  ASSERT_EQ(peer_.Requests().size(), 3u);
  for (const test::Recorded& request : peer_.Requests()) {
    EXPECT_THAT(request.bytes, Not(HasSubstr(secret)));
  }
}

}  // namespace
}  // namespace vkprobe::call
