// HAR logs read back as hops: the client's own exchanges on the wire, exported, read and
// exported again to the same bytes; Chrome's and Firefox's shapes of HAR 1.2, written by hand
// from the format with what those browsers add and leave out; and every way a file is no log,
// each with its message, within the file's bound.
#include "http/har_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "error.h"
#include "error_of.h"
#include "http/form_body.h"
#include "http/har.h"
#include "http/http_client.h"
#include "scripted_peer.h"

namespace vkprobe::http {
namespace {

using namespace std::chrono_literals;
using test::Reply;
using test::ScriptedPeer;

constexpr HarMask kSession{.field = "sid", .cookie = "remixsid"};

std::string Har(const std::deque<Hop>& hops, const std::optional<HarMask>& mask) {
  std::vector<const Hop*> list;
  for (const Hop& hop : hops) list.push_back(&hop);
  return HarText(list, mask);
}

// The first line where `read` differs from `written`, for a readable failure; "" when none.
std::string FirstDifference(const std::string& written, const std::string& read) {
  std::size_t line = 1;
  std::size_t at = 0;
  for (; at < std::min(written.size(), read.size()) && written[at] == read[at]; ++at) {
    if (written[at] == '\n') ++line;
  }
  if (at == written.size() && at == read.size()) return "";
  const std::size_t from = written.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t start = from == std::string::npos ? 0 : from + 1;
  return "line " + std::to_string(line) + ": written " + written.substr(start, at - start + 40) +
         "\nread " + read.substr(start, at - start + 40);
}

std::string OkWith(const std::string& body, const std::string& headers = "") {
  return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// Every kind of hop the client records: a form post through a redirect behind an interim
// block, with a session in the form, the cookie and a new one set; bodies that are no UTF-8;
// a body dropped for the budget; a 404; a stalled answer; a refused connection; a URL the
// client cannot post to; a redirect limit.
class HarRoundTripTest : public ::testing::Test {
 protected:
  void MakeCalls() {
    client_.CustomHeaders.SetText("Cookie: remixchk=5;remixsid=s3ss10n%41+x");
    std::vector<std::string> lines = {"method=getProfiles", "message=a b&c=d", "sid=s3ss10n%41+x",
                                      "q=50%*2", "bare"};
    peer_.Script(
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 307 Temporary Redirect\r\nLocation: /next?x=1\r\n"
        "Set-Cookie: remixsid=n3w; path=/; HttpOnly\r\nContent-Length: 4\r\n\r\nskip");
    peer_.Script(Reply(OkWith(R"({"response":[{"uid":1,"first_name":"Павел"}]})",
                              "Content-Type: application/json; charset=utf-8\r\n"))
                     .Close());
    client_.PostForm(peer_.Url("/api.php"), lines);
    std::mt19937 random(29);
    std::string binary(70000, '\0');
    for (char& byte : binary) byte = static_cast<char>(random());
    peer_.Script(OkWith(binary, "Content-Type: image/jpeg\r\n"));
    client_.GetPage(peer_.Url("/picture"));
    peer_.Script(OkWith("\xC0\xAF overlong"));
    client_.GetPage(peer_.Url("/overlong"));
    peer_.Script("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope");
    EXPECT_THROW(client_.GetPage(peer_.Url("/missing")), Error);
    peer_.Script(Reply("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\npart").Stall(1s));
    EXPECT_THROW(client_.GetPage(peer_.Url("/stalled")), Error);
    EXPECT_THROW(client_.GetPage("http://127.0.0.1:1/refused"), Error);
    EXPECT_THROW(client_.GetPage("https://127.0.0.1/"), Error);
    for (int i = 0; i < 3; ++i) {
      peer_.Script("HTTP/1.1 302 Found\r\nLocation: /step" + std::to_string(i + 1) +
                   "\r\nContent-Length: 0\r\n\r\n");
    }
    peer_.Script(OkWith("done"));
    client_.GetPage(peer_.Url("/step0"));
  }

  ScriptedPeer peer_;
  HttpClient client_{Limits{.read_wait = 300ms, .discard_wait = 200ms}};
};

TEST_F(HarRoundTripTest, ExportedReadAndExportedAgainIsTheSameFile) {
  MakeCalls();
  Hop dropped = client_.Journal().Hops()[2];
  dropped.body.clear();
  dropped.body_dropped = true;
  client_.Journal().End(dropped);
  const std::deque<Hop>& hops = client_.Journal().Hops();
  ASSERT_EQ(hops.size(), 13u);

  for (const auto& mask : {std::optional(kSession), std::optional<HarMask>()}) {
    const std::string exported = Har(hops, mask);
    Journal journal;
    journal.Import(HarHops(exported, "x.har"), "x.har");
    ASSERT_EQ(journal.Hops().size(), hops.size());
    EXPECT_EQ(FirstDifference(exported, Har(journal.Hops(), mask)), "");
    // And once more, from what was read back.
    Journal again;
    again.Import(HarHops(Har(journal.Hops(), mask), "y.har"), "y.har");
    EXPECT_EQ(FirstDifference(exported, Har(again.Hops(), mask)), "");

    // The calls as the client made them, redirects followed where it followed them.
    for (std::size_t i = 0; i < hops.size(); ++i) {
      const Hop& read = journal.Hops()[i];
      EXPECT_EQ(read.origin, "x.har");
      EXPECT_EQ(read.followed_as_redirect, hops[i].followed_as_redirect) << i;
      if (i > 0) {
        EXPECT_EQ(read.call == journal.Hops()[i - 1].call, hops[i].call == hops[i - 1].call) << i;
      }
      EXPECT_EQ(read.body_dropped, hops[i].body_dropped) << i;
      EXPECT_EQ(read.body_size, hops[i].body_size) << i;
      EXPECT_EQ(read.error, hops[i].error) << i;
      if (!mask) {
        // Bodies are the bytes themselves, not text: the binary one came back whole; and the
        // request as sent, the client writing "Name: value" lines.
        EXPECT_EQ(read.body, hops[i].body) << i;
        EXPECT_EQ(read.request, hops[i].request) << i;
      }
    }
  }
}

// The calls read back go on from the journal's own serials and calls, and count in its bounds.
TEST(HarReadTest, ImportedHopsAreTheJournalsOwn) {
  Journal journal;
  Hop live = journal.Begin(journal.BeginCall(), "GET", "http://vk.example/");
  live.body = std::string(Journal::kMaxKeptBody, 'l');
  journal.End(live);
  std::vector<Hop> read(4);
  for (std::size_t i = 0; i < read.size(); ++i) {
    read[i].call = i < 2 ? 7 : 9;
    read[i].body = std::string(Journal::kMaxKeptBody, static_cast<char>('a' + i));
  }
  journal.Import(read, "old.har");
  ASSERT_EQ(journal.Hops().size(), 5u);
  std::vector<std::uint64_t> serials, calls;
  for (const Hop& hop : journal.Hops()) {
    serials.push_back(hop.serial);
    calls.push_back(hop.call);
  }
  EXPECT_EQ(serials, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(calls, (std::vector<std::uint64_t>{1, 2, 2, 3, 3}));
  EXPECT_EQ(journal.NextCall(), 4u);
  EXPECT_EQ(journal.Hops()[0].origin, "");
  EXPECT_TRUE(journal.Hops()[0].body_dropped);  // five bodies of the limit, one past the budget
  EXPECT_EQ(journal.Hops()[1].origin, "old.har");
  EXPECT_FALSE(journal.Hops()[1].body_dropped);
}

// Chrome's export: pages, _initiator, _priority, _resourceType, HTTP/2 pseudo-headers,
// blocked and dns times, -1 for what did not happen, a body as base64, post data with params,
// a compressed body whose bodySize is less than its content, and a request that failed.
constexpr char kChromeHar[] = R"({
  "log": {
    "version": "1.2",
    "creator": {"name": "WebInspector", "version": "537.36"},
    "pages": [{"startedDateTime": "2026-12-22T10:19:50.000Z", "id": "page_1",
               "title": "http://vk.example/", "pageTimings": {"onContentLoad": 120.5, "onLoad": -1}}],
    "entries": [
      {
        "_initiator": {"type": "other"},
        "_priority": "VeryHigh",
        "_resourceType": "document",
        "cache": {},
        "connection": "443",
        "pageref": "page_1",
        "request": {
          "method": "POST",
          "url": "https://vk.example/api.php?v=5#top",
          "httpVersion": "http/2.0",
          "headers": [{"name": ":method", "value": "POST"},
                      {"name": "content-type", "value": "application/x-www-form-urlencoded"},
                      {"name": "cookie", "value": "remixsid=abc"}],
          "queryString": [{"name": "v", "value": "5"}],
          "cookies": [{"name": "remixsid", "value": "abc", "expires": null, "httpOnly": false,
                       "secure": false}],
          "headersSize": -1,
          "bodySize": 23,
          "postData": {"mimeType": "application/x-www-form-urlencoded",
                       "text": "method=getProfiles&a=%D0%AF",
                       "params": [{"name": "method", "value": "getProfiles"},
                                  {"name": "a", "value": "%D0%AF"}]}
        },
        "response": {
          "status": 200,
          "statusText": "",
          "httpVersion": "http/2.0",
          "headers": [{"name": "content-encoding", "value": "gzip"},
                      {"name": "content-type", "value": "image/png"}],
          "cookies": [],
          "content": {"size": 4, "mimeType": "image/png", "compression": 2,
                      "text": "iVBORw==", "encoding": "base64"},
          "redirectURL": "",
          "headersSize": -1,
          "bodySize": 2,
          "_transferSize": 120,
          "_error": null
        },
        "serverIPAddress": "127.0.0.1",
        "startedDateTime": "2026-12-22T10:19:50.123Z",
        "time": 35.25,
        "timings": {"blocked": 1.5, "dns": -1, "ssl": 3, "connect": 10.25, "send": 0.5,
                    "wait": 20, "receive": 3, "_blocked_queueing": 1.2}
      },
      {
        "_initiator": {"type": "script"},
        "_priority": "High",
        "request": {"method": "GET", "url": "https://vk.example/gone", "httpVersion": "",
                    "headers": [], "queryString": [], "cookies": [], "headersSize": -1,
                    "bodySize": 0},
        "response": {"status": 0, "statusText": "", "httpVersion": "", "headers": [],
                     "cookies": [], "content": {"size": 0, "mimeType": "x-unknown"},
                     "redirectURL": "", "headersSize": -1, "bodySize": -1,
                     "_transferSize": 0, "_error": "net::ERR_CONNECTION_REFUSED"},
        "startedDateTime": "2026-12-22T10:19:51.000Z",
        "time": 2.5,
        "timings": {"blocked": 2.5, "dns": -1, "ssl": -1, "connect": -1, "send": 0, "wait": 0,
                    "receive": 0}
      }
    ]
  }
})";

// Firefox's export: local time with an offset, a redirect it lists as two entries, members it
// leaves out (cookies, queryString, cache, the sizes), and a text body.
constexpr char kFirefoxHar[] =
    R"({"log":{"version":"1.2","creator":{"name":"Firefox","version":"128.0"},
 "browser":{"name":"Firefox","version":"128.0"},
 "pages":[{"startedDateTime":"2026-12-22T13:19:50.123+03:00","id":"page_1","pageTimings":{}}],
 "entries":[
  {"pageref":"page_1","startedDateTime":"2026-12-22T13:19:50.123+03:00","time":5,
   "request":{"bodySize":0,"method":"GET","url":"http://vk.example/old","httpVersion":"HTTP/1.1",
              "headers":[{"name":"Host","value":"vk.example"}]},
   "response":{"status":301,"statusText":"Moved Permanently","httpVersion":"HTTP/1.1",
               "headers":[{"name":"Location","value":"/new"}],
               "content":{"mimeType":"text/html","size":0},"redirectURL":"/new",
               "headersSize":60,"bodySize":0},
   "timings":{"blocked":0,"dns":0,"connect":1,"ssl":0,"send":0,"wait":3,"receive":1}},
  {"startedDateTime":"2026-12-22T10:19:50.2Z",
   "request":{"method":"GET","url":"http://vk.example/new","httpVersion":"HTTP/1.1","headers":[]},
   "response":{"status":200,"statusText":"OK","httpVersion":"HTTP/1.1","headers":[],
               "content":{"mimeType":"text/plain; charset=utf-8","size":12,"text":"привет"}},
   "timings":{"send":0,"wait":2,"receive":1}}
 ]}})";

TEST(HarReadTest, ChromesExport) {
  const std::vector<Hop> hops = HarHops(kChromeHar, "chrome.har");
  ASSERT_EQ(hops.size(), 2u);
  const Hop& post = hops[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.url, "https://vk.example/api.php?v=5#top");
  EXPECT_EQ(post.target, "/api.php?v=5");
  EXPECT_EQ(post.request,
            "POST /api.php?v=5 http/2.0\r\n:method: POST\r\n"
            "content-type: application/x-www-form-urlencoded\r\ncookie: remixsid=abc\r\n\r\n"
            "method=getProfiles&a=%D0%AF");
  EXPECT_EQ(post.request.substr(post.head_size), "method=getProfiles&a=%D0%AF");
  ASSERT_EQ(post.form_lines.size(), 2u);
  EXPECT_EQ(DecodeFormLine(post.form_lines[1]).value, "%D0%AF");  // the value as the log gives it
  ASSERT_EQ(post.blocks.size(), 1u);
  EXPECT_EQ(post.Final()->status, 200);
  EXPECT_EQ(post.Final()->headers[1].value, "image/png");
  EXPECT_EQ(post.body, "\x89PNG");
  EXPECT_EQ(post.body_size, 4u);  // not the 2 bytes it took compressed
  EXPECT_FALSE(post.BodyCut());
  EXPECT_EQ(post.started,
            std::chrono::sys_days{std::chrono::year(2026) / 12 / 22} + 10h + 19min + 50s + 123ms);
  EXPECT_EQ(post.connected, 11750us);  // after blocked; ssl is part of connect
  EXPECT_EQ(post.sent, 12250us);
  EXPECT_EQ(post.first_byte, 32250us);
  EXPECT_EQ(post.last_byte, 35250us);
  EXPECT_EQ(post.duration, 35250us);
  EXPECT_EQ(post.error, "");

  const Hop& gone = hops[1];
  EXPECT_EQ(gone.call, 2u);
  EXPECT_EQ(gone.Final(), nullptr);
  EXPECT_EQ(gone.error, "net::ERR_CONNECTION_REFUSED");
  EXPECT_EQ(gone.connected, std::nullopt);
  EXPECT_EQ(gone.duration, 2500us);
}

TEST(HarReadTest, FirefoxsExport) {
  const std::vector<Hop> hops = HarHops(kFirefoxHar, "firefox.har");
  ASSERT_EQ(hops.size(), 2u);
  EXPECT_EQ(hops[0].started,
            std::chrono::sys_days{std::chrono::year(2026) / 12 / 22} + 10h + 19min + 50s + 123ms);
  EXPECT_EQ(hops[1].started,
            std::chrono::sys_days{std::chrono::year(2026) / 12 / 22} + 10h + 19min + 50s + 200ms);
  // The redirect and the page it led to are one call.
  EXPECT_EQ(hops[0].call, hops[1].call);
  EXPECT_TRUE(hops[0].followed_as_redirect);
  EXPECT_FALSE(hops[1].followed_as_redirect);
  EXPECT_EQ(hops[0].Final()->status_line, "HTTP/1.1 301 Moved Permanently");
  EXPECT_EQ(hops[0].answer_head_size, 60u);
  EXPECT_EQ(hops[1].body, "привет");
  EXPECT_EQ(hops[1].body_size, 12u);
  EXPECT_EQ(hops[1].request, "GET /new HTTP/1.1\r\n\r\n");
  EXPECT_EQ(hops[1].connected, std::nullopt);
  EXPECT_EQ(hops[1].last_byte, 3000us);
  EXPECT_EQ(hops[1].duration, 3000us);  // no "time": the phases'
}

TEST(HarReadTest, EveryWayAFileIsNoLogHasItsMessage) {
  const std::string entry =
      R"({"startedDateTime":"2026-12-22T10:19:50Z","request":{"method":"GET","url":"http://a/"},)"
      R"("response":{"status":200}})";
  EXPECT_EQ(HarHops(R"({"log":{"entries":[)" + entry + "]}}", "f.har").size(), 1u);
  const auto with = [&](std::string_view what, std::string_view by) {
    std::string changed = entry;
    changed.replace(changed.find(what), what.size(), by);
    return R"({"log":{"entries":[)" + changed + "]}}";
  };
  const struct {
    std::string text, message;
  } cases[] = {
      {"", "это не JSON (ошибка у байта 1)"},
      {"{\"log\":", "это не JSON (ошибка у байта 8)"},
      {"[1e999]", "в нём число, которое не умещается в double"},
      {"[]", "нет объекта log"},
      {"{}", "нет поля log"},
      {R"({"log":[]})", "поле log — не объект"},
      {R"({"log":{}})", "нет поля log.entries"},
      {R"({"log":{"entries":{}}})", "поле log.entries — не список"},
      {R"({"log":{"entries":[)" + entry + ",3]}}", "запись 2: поле entries — не объект"},
      {with(R"("startedDateTime":"2026-12-22T10:19:50Z",)", ""),
       "запись 1: нет поля startedDateTime"},
      {with("10:19:50Z", "10:19:50"),
       "запись 1: startedDateTime «2026-12-22T10:19:50» — не время ISO 8601"},
      {with("2026-12-22", "2026-02-30"),
       "запись 1: startedDateTime «2026-02-30T10:19:50Z» — не время ISO 8601"},
      {with("2026-12-22", "3026-12-22"),
       "запись 1: startedDateTime «3026-12-22T10:19:50Z» — не время ISO 8601"},
      {with(R"("url":"http://a/")", R"("url":7)"), "запись 1: поле request.url — не строка"},
      {with(R"(,"url":"http://a/")", ""), "запись 1: нет поля request.url"},
      {with(R"("status":200)", R"("status":"200")"), "запись 1: поле response.status — не число"},
      {with(R"("status":200)", R"("x":1)"), "запись 1: нет поля response.status"},
      {with(R"("status":200)", R"("status":1000)"),
       "запись 1: поле response.status — не код ответа"},
      {with(R"("status":200)", R"("status":200,"bodySize":1e300)"),
       "запись 1: поле response.bodySize — вне пределов"},
      {with(R"("status":200)", R"("status":200},"time":-1e16,"x":{)"),
       "запись 1: поле time — вне пределов"},
      {with(R"("status":200)", R"("status":200,"content":{"text":"a$b","encoding":"base64"})"),
       "запись 1: поле response.content.text — не base64"},
      {with(R"("url":"http://a/")", R"("url":"http://a/","headers":{})"),
       "запись 1: поле request.headers — не список"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::ErrorOf([&] { HarHops(c.text, "f.har"); }),
              "Файл f.har не открыт как HAR: " + c.message)
        << c.text;
  }
}

// The file's bound at its worst case, on both sides: a file of the bound is read whole (and
// then found to be no log), one a byte larger is refused unread.
TEST(HarReadTest, AFileOfTheBoundIsReadAndOneBytePastIsNot) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vkprobe-har-read-" + std::to_string(getpid()));
  std::filesystem::create_directory(dir);
  for (const std::size_t size : {kMaxHarFileBytes, kMaxHarFileBytes + 1}) {
    const std::string path = (dir / std::to_string(size)).string();
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);  // NUL bytes, kept sparse
    const std::string message = test::ErrorOf([&] { ReadHarFile(path); });
    if (size == kMaxHarFileBytes) {
      EXPECT_EQ(message, "Файл " + path + " не открыт как HAR: это не JSON (ошибка у байта 1)");
    } else {
      EXPECT_EQ(message, "the HAR file " + path + " is larger than 512 MiB");
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vkprobe::http
