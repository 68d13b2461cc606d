// vkprobe-call as its own process against the scripted peer: each option, each exit status,
// what reaches the wire, and a secret that appears in no output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "held_process.h"
#include "md5_oracle.h"
#include "run_process.h"
#include "scripted_peer.h"

namespace vkprobe::cli {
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

// Ten letters and digits, because the program takes an AppSecret of exactly that form: a row below
// sets "short" and is refused before anything is sent.
constexpr char kSecret[] = "T3stS3cr3t";

// GoogleTest builds a new fixture for each test, so the peer's request count starts at zero and
// the home directory is rebuilt. A test scripts the peer's replies first, then runs the program
// through Call with an environment from Base, and last compares the exit status, both outputs and
// what the peer recorded.
class CallTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so home_ already has its path here. The
  // files made are the ones the tables name in --params.
  CallTest() {
    std::filesystem::create_directories(home_);
    // One line ends in CR LF and the other in LF, so one file covers both line endings. The stream
    // is a temporary, closed at the end of this statement, so the text is on disk before a child
    // process opens it.
    std::ofstream(home_ / "params.txt") << "b=2\r\nc=3\n";
    // No test opens the FIFO for writing. A plain blocking open for reading would therefore wait
    // forever, which is what the FIFO row rules out.
    mkfifo((home_ / "fifo").c_str(), 0600);
  }
  // The path is the same for each test run in this process, so what one test leaves behind would
  // be found by the next. The FIFO is removed as a directory entry, without being opened.
  ~CallTest() override { std::filesystem::remove_all(home_); }

  // A user's environment with the settings in variables; the home and the settings directory
  // are empty ones of the test's own, so that no settings file of the machine's counts.
  Environment Base(const std::string& secret = kSecret) const {
    // PATH must be set for the test itself, since a std::string cannot be made from a null
    // pointer. Both addresses lead to the scripted peer. VKPROBE_SID and VKPROBE_UID are left out,
    // so a call has an empty session and user id until a row or an option gives them.
    return {{"PATH", std::getenv("PATH")},
            {"HOME", home_.string()},
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"VKPROBE_APP_SECRET", secret},
            {"VKPROBE_SITE_ROOT", peer_.Url("")},
            {"VKPROBE_API_ENDPOINT", peer_.Url("/api.php")}};
  }

  // Runs the program to its end and hands back its status and both outputs. The environment is
  // passed whole, not added to the test's own, so a caller starts from Base and changes what it
  // needs.
  test::ProcessResult Call(std::vector<std::string> args, const Environment& environment,
                           const std::string& input = "") const {
    // args is this function's own copy, so putting the program's path in front leaves the caller's
    // table row as it was.
    args.insert(args.begin(), VKPROBE_CALL_PATH);
    return test::RunProcess(args, environment, input);
  }

  test::ScriptedPeer peer_;
  // The process id keeps test processes that run at the same time out of each other's directories.
  std::filesystem::path home_ =
      std::filesystem::temp_directory_path() / ("vkprobe-call-test-" + std::to_string(getpid()));
};

// The expected bodies show the signing rule: fields sorted by name and joined with "&" on the
// wire, while sig is the MD5 of the user id, the same fields with nothing between them, and the
// secret. For user id 77 and the fields api_id=270415, method=a and sid=s1, the hashed text is
// "77api_id=270415method=asid=s1" and then the secret.
TEST_F(CallTest, OptionsAndExitStatuses) {
  // The blank line that ends the header block. A matcher that starts with it ties the expected
  // text to the first byte of the body, so an extra field in front would fail.
  const std::string head_end = "\r\n\r\n";
  // 99,999 opening and 99,999 closing brackets make 199,998 bytes, the size quoted in the expected
  // note. The bound there is 4 × 199,998 + 4,096 = 804,088 bytes, which one bracket per indented
  // line would pass at this depth.
  const std::string kNested = std::string(99'999, '[') + std::string(99'999, ']');
  // The rows run in order against one peer and are independent of each other: each gets a fresh
  // environment, and a reply is scripted just for the row that uses it.
  const struct Row {
    const char* what;
    std::vector<std::string> args;
    Environment environment;  // over the base
    // Fed to standard input, which the program reads where a row passes "-". The row with a NUL
    // byte gives the string's length, because a literal taken as a C string would end at that
    // byte.
    std::string input;
    std::optional<std::string> reply;  // none: nothing may reach the peer
    // 0 for an answer or a finished local job, 2 when the service answered with an error object, 1
    // when the call failed or was refused before sending.
    int status;
    // Matchers let a row demand the whole text with Eq or just a part of it. The wildcard accepts
    // anything, for an output or request that the row is not about.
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
      {"--pretty keeps every token as written: order, equal names, numbers",
       {"--pretty"},
       {},
       "",
       OkAnswer(R"({"z":1,"f":1.10,"e":1e2,"a":0.1000000000000000055511151231257827,"z":2})"),
       0,
       Eq("{\n  \"z\": 1,\n  \"f\": 1.10,\n  \"e\": 1e2,\n"
          "  \"a\": 0.1000000000000000055511151231257827,\n  \"z\": 2\n}\n"),
       Eq(""),
       ::testing::_},
      {"--pretty on 99,999 nested arrays: as received, under the reason",
       {"--pretty"},
       {},
       "",
       OkAnswer(kNested),
       0,
       Eq("[JSON shown as received: indented it would take more than 4 × 199998 + 4096 bytes]\n" +
          kNested),
       Eq(""),
       ::testing::_},
      {"--pretty leaves what is no answer of the service's",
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
       Eq("service error 4: Incorrect signature\n"
          "подпись не сошлась: проверьте её (vkprobe-call --check-sig, вкладка «Подпись»)\n"),
       ::testing::_},
      {"the service's error object in XML, indented by --pretty",
       {"--pretty"},
       {},
       "",
       OkAnswer("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<error><error_code>6</error_code>"
                "<error_msg>Too many requests per second</error_msg></error>",
                "Content-Type: text/xml; charset=utf-8\r\n"),
       2,
       Eq("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<error>\n  <error_code>6</error_code>\n"
          "  <error_msg>Too many requests per second</error_msg>\n</error>\n"),
       Eq("service error 6: Too many requests per second\n"
          "не больше 3 вызовов в секунду: подождите секунду\n"),
       ::testing::_},
      {"the service's error object in JSONP",
       {"--pretty", "callback=cb"},
       {},
       "",
       OkAnswer(R"(cb({"error":{"error_code":10,"error_msg":"Internal server error"}});)"),
       2,
       Eq("cb({\n  \"error\": {\n    \"error_code\": 10,\n"
          "    \"error_msg\": \"Internal server error\"\n  }\n});\n"),
       Eq("service error 10: Internal server error\nсервис не справился: повторите вызов позже\n"),
       ::testing::_},
      {"error 14: the image's address and the command that repeats the call",
       {"method=wall.post", "message=it's", "--captcha-sid", "1", "--captcha-key=x"},
       {},
       "",
       OkAnswer(
           "<error><error_code>14</error_code><error_msg>Captcha needed</error_msg>"
           "<captcha_sid>58</captcha_sid><captcha_img>http://h/c?sid=58</captcha_img></error>"),
       2,
       ::testing::_,
       Eq("service error 14: Captcha needed\n"
          "нужна капча: повторите вызов со строками captcha_sid и captcha_key (код с картинки)\n"
          "captcha image: http://h/c?sid=58\n"
          "repeat with the text of the image: vkprobe-call method=wall.post 'message=it'\\''s' "
          "--captcha-sid 58 --captcha-key TEXT\n"),
       HasSubstr(head_end +
                 "api_id=270415&captcha_key=x&captcha_sid=1&message=it's&method=wall.post")},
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
      // A session id or user id goes into the header block; a control byte would start
      // header lines of its own there.
      {"--sid with CR LF",
       {"--sid", "S\r\nX-Injected: 1", "method=a"},
       {},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("--sid holds a control byte (0x00-0x1F or 0x7F)\n"),
       ::testing::_},
      {"--uid= with a tab, over a good variable",
       {"--uid=1\t2"},
       {{"VKPROBE_UID", "7"}},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("--uid holds a control byte (0x00-0x1F or 0x7F)\n"),
       ::testing::_},
      {"VKPROBE_SID with DEL",
       {"method=a"},
       {{"VKPROBE_SID", "s\x7f"}},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("VKPROBE_SID holds a control byte (0x00-0x1F or 0x7F)\n"),
       ::testing::_},
      // A ";" would end the session's cookie and start one of its own.
      {"--sid with a semicolon",
       {"--sid", "AAAA;BBBB", "method=a"},
       {},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("--sid holds \";\", which would split the session's cookie line.\n"),
       ::testing::_},
      {"VKPROBE_SID with a semicolon, even for --dry-run",
       {"--dry-run"},
       {{"VKPROBE_SID", "AAAA;"}},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("VKPROBE_SID holds \";\", which would split the session's cookie line.\n"),
       ::testing::_},
      {"VKPROBE_UID with a line feed, even for --dry-run",
       {"--dry-run"},
       {{"VKPROBE_UID", "1\n"}},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("VKPROBE_UID holds a control byte (0x00-0x1F or 0x7F)\n"),
       ::testing::_},
      {"a good option stands for a bad variable",
       {"--sid", "s", "--uid", "1", "method=a"},
       {{"VKPROBE_SID", "\x01"}, {"VKPROBE_UID", "\x1f"}},
       "",
       OkAnswer("ok"),
       0,
       Eq("ok"),
       Eq(""),
       HasSubstr("\r\nCookie: remixchk=5;remixlang=0;remixsid=s\r\n")},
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
       Eq("service error\n"),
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
      {"--har with --dry-run",
       {"--dry-run", "--har", (home_ / "call.har").string()},
       {},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("--har writes the exchange that was sent, and --dry-run sends none.\n"),
       ::testing::_},
      {"--har-with-session without --har",
       {"--har-with-session", "method=a"},
       {},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("--har-with-session needs --har FILE.\n"),
       ::testing::_},
      {"a parameter file that cannot be read",
       {"--params", "/nonexistent/p"},
       {},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("cannot read the parameter file /nonexistent/p: No such file or directory.\n"),
       ::testing::_},
      {"a FIFO nobody writes to: refused at once, not waited on",
       {"--params", (home_ / "fifo").string()},
       {},
       "",
       std::nullopt,
       1,
       Eq(""),
       Eq("cannot read the parameter file " + (home_ / "fifo").string() +
          ": Is a FIFO, not a regular file.\n"),
       ::testing::_},
      {"standard input with a NUL byte: refused as the window refuses such a file",
       {"--params", "-"},
       {},
       std::string("a=1\0", 4),
       std::nullopt,
       1,
       Eq(""),
       Eq("the parameter file - holds a NUL byte.\n"),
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
       Eq("Socket Error # 10061\nConnection refused.\n"
          "while posting to http://127.0.0.1:9/api.php\n"),
       ::testing::_},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Connections are counted apart from requests: a connection opened and dropped with nothing
    // sent would leave the request count unchanged.
    const int connections_before = peer_.Connections();
    // The peer keeps the requests of earlier rows, so this count is also the index of the request
    // this row will add.
    const std::size_t before = peer_.Requests().size();
    // Scripted before the program starts, so the reply is ready when it connects. Rows that must
    // send nothing script none; a reply left unused would be served to a later row and shift the
    // rest.
    if (row.reply) peer_.Script(*row.reply);
    Environment environment = Base();
    // Assignment replaces a base variable or adds a new one. It cannot remove one: a row that
    // wants a setting absent gives it an empty value, as the --dry-run row does with both
    // addresses.
    for (const auto& [name, value] : row.environment) environment[name] = value;
    const test::ProcessResult result = Call(row.args, environment, row.input);
    EXPECT_EQ(result.status, row.status);
    EXPECT_THAT(result.out, row.out);
    EXPECT_THAT(result.err, row.err);
    // This has to stop the test on failure, because the request at index before is read below and
    // would not exist. The row with no server aims at another port, so it too leaves the peer's
    // count as it was.
    ASSERT_EQ(peer_.Requests().size(), before + (row.reply ? 1 : 0));
    if (!row.reply) {
      // Stricter than the request count: a refused option or a dry run must not even connect.
      EXPECT_EQ(peer_.Connections(), connections_before);
    }
    if (row.reply) {
      // The recorded request holds head and body together, so a row can check the Cookie line and
      // the form fields in one match.
      EXPECT_THAT(peer_.Request(before), row.request);
    }
  }
}

// The printed command, run by bash and curl, posts the bytes vkprobe-call posted, for bodies on
// both sides of the 128 KiB a single argument may hold and for one of 1 MiB.
TEST_F(CallTest, CurlCommandOfLongBodies) {
  // "a=" X "&api_id=270415&sid=&sig=" and 32 digits: 58 bytes beside X.
  for (const std::size_t size :
       {std::size_t{131'071}, std::size_t{131'072}, std::size_t{1} << 20}) {
    // Linux allows 131,072 bytes for one argument, its final NUL included. So 131,071 is the
    // longest body that fits in one argument and 131,072 the first that does not.
    SCOPED_TRACE(size);
    // The line goes through a file because the largest would not fit on the command line:
    // 1,048,576 - 58 = 1,048,518 letters and "a=" before them. The line feed ends the line and is
    // not part of the value.
    std::ofstream(home_ / "long.txt") << "a=" << std::string(size - 58, 'x') << '\n';
    const std::size_t before = peer_.Requests().size();
    peer_.Script(OkAnswer("ok"));
    const test::ProcessResult call =
        Call({"--curl", "--params", (home_ / "long.txt").string()}, Base());
    // Without a successful call there is no command to run, so the test stops here and shows what
    // the program wrote to standard error.
    ASSERT_EQ(call.status, 0) << call.err;
    const std::string& posted = peer_.Request(before);
    // Checks the sum of 58 against the wire: from the whole request, take the head and the four
    // bytes of its blank line. If the program added or dropped a field, the sizes would no longer
    // lie on the two sides of the limit.
    ASSERT_EQ(posted.size() - posted.find("\r\n\r\n") - 4, size);
    // The first reply was used up by the program's own call; curl needs one of its own.
    peer_.Script(OkAnswer("ok"));
    // On standard input, as a paste into a shell: too long for "bash -c".
    const test::ProcessResult curl = test::RunProcess(
        {"bash"}, {{"PATH", std::getenv("PATH")}},
        call.out.substr(0, call.out.size() - 1) + " --silent --output /dev/null\n");
    // The command's final line feed was cut so that the extra options join the same command. It is
    // the last one bash reads, so bash's exit status is curl's.
    ASSERT_EQ(curl.status, 0) << curl.err;
    // The second request must have been recorded before it is read by its index.
    ASSERT_TRUE(peer_.WaitForRequests(before + 2));
    // The whole request is compared, so the command has to repeat the request line and headers as
    // well as the body.
    EXPECT_EQ(peer_.Request(before + 1), posted);
  }
}

// --check-sig on a body the client itself posted, whose values need encoding (a space, "&"
// and Cyrillic), and on that body with its sig replaced. Only AppId and AppSecret are needed.
TEST_F(CallTest, CheckSigOfACapturedBody) {
  // The escapes are Cyrillic letters in UTF-8, two bytes each. The first pair, D0 9F, is the
  // %D0%9F looked for in the posted body.
  const std::string message = "message=\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, a b&c";
  peer_.Script(OkAnswer("ok"));
  // The fields are given out of order, with the session as an option, so the body captured here
  // has been sorted and completed by the program itself.
  ASSERT_EQ(Call({"--uid", "77", "--sid", "abc", message, "method=messages.send"}, Base()).status,
            0);
  const std::string& posted = peer_.Request(0);
  // The body starts after the four bytes of the blank line.
  const std::string body = posted.substr(posted.find("\r\n\r\n") + 4);
  // Shows that the message really was percent-encoded. Otherwise the checks below would pass
  // without any decoding.
  ASSERT_THAT(body, StartsWith("api_id=270415&message=%D0%9F"));
  // What is signed is the decoded text: the raw message, not its percent escapes, with the fields
  // in the body's order, nothing between them and sig left out.
  const std::string run = "api_id=270415" + message + "method=messages.sendsid=abc";
  // The user id is hashed first but is not a field of the body, which is why --check-sig has to be
  // told it.
  const std::string right = Md5Hex("77" + run + kSecret);
  // The cut below relies on sig being the last field, with its 32 digits at the very end.
  ASSERT_THAT(body, testing::EndsWith("&sig=" + right));
  // Drops the digits but keeps "&sig=", so a row makes a wrongly signed body by appending another
  // digest.
  const std::string unsigned_body = body.substr(0, body.size() - right.size());
  // The added line feed stands for a file saved with a final line break, which must not count as
  // part of the sig.
  std::ofstream(home_ / "body.txt") << body << '\n';
  // The report of a mismatch: the decoded fields one per line, an empty line, the parts of the
  // signed text between bars with ten bullets for the secret, and the sig that would have been
  // right.
  const std::string mismatch_lines =
      "api_id=270415\n" + message + "\nmethod=messages.send\nsid=abc\n\n77 | api_id=270415 | " +
      message +
      " | method=messages.send | sid=abc | \xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
      "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\nexpected sig=" +
      right + "\n";

  // Exact strings serve here in place of matchers, since the output of each row is fully known. No
  // row has a reply, because checking a body sends nothing.
  const struct Row {
    const char* what;
    std::vector<std::string> args;
    Environment environment;  // over the base
    // The size limit counts the final line break: 2 + 1,048,572 + 2 bytes are exactly 1 MiB and
    // are read, while 2 + 1,048,575 are one byte too many and are refused.
    std::string input;
    // 0 when the sig matches, 3 when it does not, 1 when no verdict was possible. A script can
    // thus tell a wrong sig from a body that could not be checked.
    int status;
    // Byte positions in the messages count from one: in "sig=0&a=" followed by DEL, eight bytes
    // come first, so DEL is at byte 9.
    std::string out, err;
  } rows[] = {
      {"the posted body on standard input, no addresses set",
       {"--check-sig", "-", "--uid", "77"},
       {{"VKPROBE_SITE_ROOT", ""}, {"VKPROBE_API_ENDPOINT", ""}},
       body,
       0,
       "sig matches\n",
       ""},
      {"from a file with a final line break, the user id from VKPROBE_UID",
       {"--check-sig=" + (home_ / "body.txt").string()},
       {{"VKPROBE_UID", "77"}},
       "",
       0,
       "sig matches\n",
       ""},
      {"the secret put first",
       {"--check-sig", "-", "--uid", "77"},
       {},
       unsigned_body + Md5Hex(kSecret + ("77" + run)),
       3,
       "sig does not match\nlikely cause: the secret was put first\n" + mismatch_lines,
       ""},
      {"another secret",
       {"--check-sig", "-", "--uid", "77"},
       {},
       unsigned_body + Md5Hex("77" + run + "0therSecr3"),
       3,
       "sig does not match\nlikely cause: none of the common mistakes\n" + mismatch_lines,
       ""},
      {"no sig",
       {"--check-sig", "-", "--uid", "77"},
       {},
       "api_id=270415&sid=abc",
       1,
       "",
       "the form body holds no sig field.\n"},
      {"a bad percent escape",
       {"--check-sig", "-", "--uid", "77"},
       {},
       "a=50%zz&sig=" + right,
       1,
       "",
       "bad percent escape \"%zz\" in the field named \"a\" (\"%\" takes two hexadecimal "
       "digits)\n"},
      {"a body that cannot be read",
       {"--check-sig", "/nonexistent/body", "--uid", "77"},
       {},
       "",
       1,
       "",
       "cannot read the captured body /nonexistent/body: No such file or directory.\n"},
      {"a user id with a control byte",
       {"--check-sig", "-", "--uid", "7\r"},
       {},
       body,
       1,
       "",
       "--uid holds a control byte (0x00-0x1F or 0x7F)\n"},
      {"a bad secret",
       {"--check-sig", "-", "--uid", "77"},
       {{"VKPROBE_APP_SECRET", "short"}},
       body,
       1,
       "",
       "The setting AppSecret in the environment variable VKPROBE_APP_SECRET is malformed. It "
       "must be exactly 10 ASCII letters or digits; put AppSecret=... in " +
           (home_ / "config/vkprobe/vkprobe.conf").string() +
           " or set the environment variable VKPROBE_APP_SECRET.\n"},
      {"no user id given",
       {"--check-sig", "-"},
       {{"VKPROBE_UID", ""}},
       body,
       1,
       "",
       "--check-sig needs the user id the body was signed with: --uid UID or VKPROBE_UID "
       "(--uid '' for a body signed without one)\n"},
      {"an empty user id asked for",
       {"--check-sig", "-", "--uid", ""},
       {},
       "api_id=270415&sid=abc&sig=" + Md5Hex("api_id=270415sid=abc" + std::string(kSecret)),
       0,
       "sig matches\n",
       ""},
      {"a body of 1 MiB with a final line break, read whole",
       {"--check-sig", "-", "--uid", "77"},
       {},
       "a=" + std::string((1 << 20) - 4, 'x') + "\r\n",
       1,
       "",
       "the form body holds no sig field.\n"},
      {"a body one byte over 1 MiB",
       {"--check-sig", "-", "--uid", "77"},
       {},
       "a=" + std::string((1 << 20) - 1, 'x'),
       1,
       "",
       "the captured body - is larger than 1 MiB.\n"},
      {"a device without end",
       {"--check-sig", "/dev/zero", "--uid", "77"},
       {},
       "",
       1,
       "",
       "cannot read the captured body /dev/zero: Is a device, not a regular file.\n"},
      {"a raw NUL",
       {"--check-sig", "-", "--uid", "77"},
       {},
       std::string("a=1\0&sig=0", 9),
       1,
       "",
       "the captured body holds the control byte 0x00 at byte 4; a form body sends it as %XX.\n"},
      {"a raw line feed inside",
       {"--check-sig", "-", "--uid", "77"},
       {},
       "a=1\nb=2&sig=0\n",
       1,
       "",
       "the captured body holds the control byte 0x0A at byte 4; a form body sends it as %XX.\n"},
      {"a raw DEL",
       {"--check-sig", "-", "--uid", "77"},
       {},
       "sig=0&a=\x7F",
       1,
       "",
       "the captured body holds the control byte 0x7F at byte 9; a form body sends it as %XX.\n"},
      {"decoded control bytes shown escaped",
       {"--check-sig", "-", "--uid", "77"},
       {},
       "a=%1B%5D0%3Bowned%07%1B%5B2J&sig=0123",
       3,
       "sig does not match\nlikely cause: none of the common mistakes\n"
       "a=\\x1B]0;owned\\x07\\x1B[2J\n\n77 | a=\\x1B]0;owned\\x07\\x1B[2J | "
       "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
       "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\nexpected sig=" +
           Md5Hex("77a=\x1B]0;owned\x07\x1B[2J" + std::string(kSecret)) + "\n",
       ""},
      {"with a line to send",
       {"--check-sig", "-", "method=a"},
       {},
       body,
       1,
       "",
       "--check-sig checks a captured body and sends nothing: it takes no LINE, --params, "
       "--dry-run, --curl or --har.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Environment environment = Base();
    for (const auto& [name, value] : row.environment) environment[name] = value;
    const test::ProcessResult result = Call(row.args, environment, row.input);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
  }
  // The single request is the call that produced the body. A higher count would mean that a check
  // had reached the network.
  EXPECT_EQ(peer_.Requests().size(), 1u);
}

// Once read, the secret leaves the process's environment: while the call waits for its answer,
// /proc shows no trace of it. A process marked non-dumpable keeps its /proc files from other
// users altogether; only root reads them.
TEST_F(CallTest, TheSecretLeavesTheEnvironment) {
  // Ten letters and digits again, so the setting is accepted and the program gets as far as its
  // call.
  const std::string secret = "Env5ecretX";
  // The stall keeps the program alive, waiting for its answer, while its files in /proc are read.
  // Those reads have to be done within this second.
  peer_.Script(test::Reply().Stall(std::chrono::seconds(1)).Send(OkAnswer("ok")));
  // RunProcess reports nothing until the process has ended, so the shell passes the program's
  // process id on through this file.
  const std::filesystem::path pid_file = home_ / "pid";
  // RunProcess blocks until the shell ends, so it needs a thread of its own. The shell starts the
  // program in the background to learn its id, then waits for it. The lambda refers to locals of
  // this test, which stay alive until the join.
  std::thread call([&] {
    test::RunProcess(
        {"bash", "-c",
         std::string(VKPROBE_CALL_PATH) + " m=1 & echo $! > " + pid_file.string() + "; wait $!"},
        Base(secret));
  });
  // Once its request has arrived the program has used the secret to sign, so from here on the
  // environment must be clear of it.
  ASSERT_TRUE(peer_.WaitForRequests(1));
  std::string pid;
  std::ifstream(pid_file) >> pid;
  // With an empty id the path below would name no process, and the empty text read from it would
  // look like success to a user who is not root.
  ASSERT_FALSE(pid.empty());
  std::ifstream environ_file("/proc/" + pid + "/environ", std::ios::binary);
  // Copies the bytes unchanged, including the NULs between variables. If the file could not be
  // opened the result is an empty string, which the branch for other users expects.
  const std::string environment{std::istreambuf_iterator<char>(environ_file),
                                std::istreambuf_iterator<char>()};
  if (geteuid() == 0) {
    // Proves that the block was really read. Without this, an empty text would also hold no
    // secret, and the next check would pass for nothing.
    EXPECT_THAT(environment, HasSubstr("VKPROBE_API_ENDPOINT="));
    EXPECT_THAT(environment, Not(HasSubstr(secret)));
  } else {
    EXPECT_EQ(environment, "");
  }
  // A std::thread destroyed before it is joined ends the whole program. The join also waits for
  // the stalled answer.
  call.join();
}

// --har on the wire: the file holds every hop of the call (the post, its redirect and a failed
// one), the session masked unless kept, and the request sizes and body as the peer got them.
TEST_F(CallTest, TheHarFileHoldsEveryHopOfTheCall) {
  using Json = nlohmann::ordered_json;
  // Much longer than the mask, so sizes taken from the masked text would show: 61 letters replaced
  // by the 6 of "MASKED" make the body 55 bytes shorter.
  const std::string sid(61, 'q');
  const std::string har = (home_ / "call.har").string();
  // Parses the file afresh on each use, because each call with --har writes it again.
  auto read_har = [&] {
    std::ifstream file(har);
    return Json::parse(file);
  };
  // Both rounds write to the same path and both expect two entries, so a file that was appended to
  // instead of replaced would fail the second round.
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "masked");
    const std::size_t before = peer_.Requests().size();
    // Replies are used in the order they were scripted: the redirect answers the POST, and the
    // next one answers the GET of /next.
    peer_.Script("HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n");
    peer_.Script(OkAnswer(R"({"response":1})"));
    std::vector<std::string> args = {"--sid", sid, "--har", har, "method=a"};
    if (kept) args.insert(args.begin(), "--har-with-session");
    const test::ProcessResult result = Call(args, Base());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, R"({"response":1})");
    // A copy, since read_har returns a temporary that is gone after this line. The references
    // taken below point into this copy.
    const Json log = read_har()["log"];
    // Stops the test if an entry is missing, because indexing a constant JSON array past its end
    // is undefined.
    ASSERT_EQ(log["entries"].size(), 2u);
    const Json& post = log["entries"][0]["request"];
    const std::string sent = peer_.Request(before);
    // The HAR format counts the blank line as part of the headers, hence the four bytes added.
    const std::size_t head_size = sent.find("\r\n\r\n") + 4;
    std::string body = sent.substr(head_size);
    // Builds the expected text from the bytes on the wire: in the masked round the session in the
    // body gives way to the mask, and the rest, sig included, stays.
    if (!kept) body.replace(body.find(sid), sid.size(), "MASKED");
    EXPECT_EQ(post["method"], "POST");
    EXPECT_EQ(post["url"], peer_.Url("/api.php"));
    EXPECT_EQ(post["httpVersion"], "HTTP/1.0");
    EXPECT_EQ(post["headersSize"], head_size);
    // The size stays that of the body sent even where the text below is masked, so in the masked
    // round it is 55 more than the length of that text.
    EXPECT_EQ(post["bodySize"], sent.size() - head_size);
    EXPECT_EQ(post["postData"]["text"], body);
    EXPECT_EQ(log["entries"][0]["response"]["status"], 302);
    const Json& get = log["entries"][1];
    EXPECT_EQ(get["request"]["method"], "GET");
    EXPECT_EQ(get["request"]["url"], peer_.Url("/next"));
    EXPECT_EQ(get["response"]["status"], 200);
    EXPECT_EQ(get["response"]["content"]["text"], R"({"response":1})");
    std::ifstream file(har);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Searches the raw file, not chosen fields, so a session left in the Cookie header or anywhere
    // else counts too. It has to be found exactly when it was asked to be kept.
    EXPECT_EQ(text.find(sid) != std::string::npos, kept);
    EXPECT_EQ(text.find(kSecret), std::string::npos);
  }

  // Sends the call to a port of this machine where the test counts on nothing listening, so the
  // connection is refused at once.
  const Environment nobody = [&] {
    Environment environment = Base();
    environment["VKPROBE_API_ENDPOINT"] = "http://127.0.0.1:9/api.php";
    return environment;
  }();
  const test::ProcessResult refused = Call({"--har", har, "method=a"}, nobody);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "Socket Error # 10061\nConnection refused.\n"
            "while posting to http://127.0.0.1:9/api.php\n");
  // The failed call replaces the two entries of the round before with a single one: a hop that got
  // no response is still recorded.
  const Json entries = read_har()["log"]["entries"];
  ASSERT_EQ(entries.size(), 1u);
  // Zero stands for no response at all, and the reason is in _error. There the message keeps its
  // CR LF, while standard error shows it with LF.
  EXPECT_EQ(entries[0]["response"]["status"], 0);
  EXPECT_EQ(entries[0]["_error"], "Socket Error # 10061\r\nConnection refused.");

  // A HAR that cannot be written adds its line after the call's outcome and hides nothing:
  // the refused connection with its address, and an answer exactly as without --har.
  const std::string har_error =
      "cannot write the HAR file " + home_.string() + ": Is a directory.\n";
  // The home directory serves as a file name that cannot be opened for writing, which holds for
  // root as well, unlike a file made read-only.
  const test::ProcessResult unwritable = Call({"--har", home_.string(), "method=a"}, nobody);
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, refused.err + har_error);
  peer_.Script(OkAnswer(R"({"response":1})"));
  const test::ProcessResult answered = Call({"--har", home_.string(), "method=a"}, Base());
  // The answer came and is printed in full, yet the status is 1, so a script notices that the file
  // it asked for was not written.
  EXPECT_EQ(answered.status, 1);
  EXPECT_EQ(answered.out, R"({"response":1})");
  EXPECT_EQ(answered.err, har_error);
}

// While it waits for its input (a set or a captured body on standard input, held open here),
// another process of the user's finds the secret nowhere: not in its environment block, and
// not in its memory, which is not dumpable.
TEST_F(CallTest, TheSecretIsGuardedBeforeAnyInputIsRead) {
  // Both commands read standard input and contact no server. The second needs --uid because
  // --check-sig refuses to start without a user id.
  const std::vector<std::string> inputs[] = {{"--dry-run", "--params", "-"},
                                             {"--check-sig", "-", "--uid", "1"}};
  for (const std::vector<std::string>& input : inputs) {
    SCOPED_TRACE(input.front());
    std::vector<std::string> argv = input;
    argv.insert(argv.begin(), VKPROBE_CALL_PATH);
    // Standard input stays open with nothing written to it, so the program stops at its first
    // read, and whatever it does to guard the secret must come before that.
    test::HeldProcess call(argv, Base(), (home_ / "output").string());
    // Its block holds the site root once the program runs, instead of the test's own.
    const std::string site_root = "VKPROBE_SITE_ROOT=" + peer_.Url("");
    bool guarded = false;
    // Starting up takes a varying time, so the state is polled: at most 1,000 looks with 10 ms
    // between them, about ten seconds before the test gives up.
    for (int i = 0; i < 1000 && !guarded; ++i) {
      const std::string block = call.EnvironmentBlock();
      // The three conditions must hold in the same look. The site root has to be there, since a
      // block that is empty or not yet the program's own would also lack the secret.
      guarded = block.find(site_root) != std::string::npos &&
                block.find(kSecret) == std::string::npos && !call.Dumpable();
      if (!guarded) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(guarded);
    // Closing the input gives the program its end of file, so it can finish and leaves no process
    // behind for the next round.
    EXPECT_NE(call.CloseInputAndWait(), -1);
  }
}

// script(1) gives the program a terminal for its output, which turns LF into CR LF.
TEST_F(CallTest, JsonToATerminalIsIndented) {
  peer_.Script(OkAnswer(R"({"response":1})"));
  // No --pretty is passed, so the terminal alone must bring about the indenting. /dev/null takes
  // the transcript script would otherwise write to a file, and --quiet keeps its own messages out
  // of the output.
  const test::ProcessResult result =
      test::RunProcess({"script", "--quiet", "--return", "--command",
                        std::string(VKPROBE_CALL_PATH) + " m=1", "/dev/null"},
                       Base());
  // With --return, script ends with the status of the command it ran, so this is the program's own
  // exit status.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "{\r\n  \"response\": 1\r\n}\r\n");
}

// A secret made for this run: in no output of any option, on no failure, and not on the wire.
TEST_F(CallTest, TheSecretAppearsNowhere) {
  // A secret drawn at random cannot be matched by text that a message or a test happens to
  // contain.
  std::mt19937 random(std::random_device{}());
  // Letters and digits are the characters an AppSecret may hold, so whatever is drawn passes the
  // setting's check.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string secret;
  while (secret.size() < 10) secret += alphabet[random() % alphabet.size()];
  const Environment environment = Base(secret);

  // Four runs but three replies: --dry-run sends nothing. The --curl run gets the plain answer,
  // the --pretty run the signature error and the last run the status 500, so success, service
  // error and failure are each covered.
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
    // A run that printed nothing would pass the two checks above without showing anything.
    EXPECT_FALSE(result.out.empty() && result.err.empty());
  }
  // The added "!" makes the value eleven characters with one that is not allowed. The refusal must
  // name the setting without quoting the value, which contains the secret and would be found by
  // the search.
  const test::ProcessResult invalid = Call({"method=a"}, [&] {
    Environment with_bad_secret = environment;
    with_bad_secret["VKPROBE_APP_SECRET"] = secret + "!";
    return with_bad_secret;
  }());
  EXPECT_EQ(invalid.status, 1);
  EXPECT_THAT(invalid.err, Not(HasSubstr(secret)));
  // Three calls reached the peer. The dry run and the call with the malformed secret are the two
  // that must not.
  ASSERT_EQ(peer_.Requests().size(), 3u);
  for (const test::Recorded& request : peer_.Requests()) {
    // Covers head and body alike: of the secret, the wire may carry just the digest made with it.
    EXPECT_THAT(request.bytes, Not(HasSubstr(secret)));
  }
}

}  // namespace
}  // namespace vkprobe::cli
