// What a call's row and its hops' rows say, from hops made up field by field: the API method
// as signed or as sent, how the call ended (the service's error object in a 200 included), its
// total time from the first hop's start to the last one's end, and the last answer's sizes.
#include "exchange/call_summary.h"

#include <gtest/gtest.h>

#include "exchange/call_model.h"

namespace vkprobe::exchange {
namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

http::Hop Answered(int status, std::string body) {
  http::Hop hop;
  hop.method = "POST";
  hop.url = "http://h/api.php";
  hop.blocks = {{"HTTP/1.1 " + std::to_string(status) + " X", status, "X", {}}};
  hop.body_size = body.size();
  hop.body = std::move(body);
  hop.answer_head_size = 17;
  return hop;
}

TEST(CallSummary, HowAHopEnded) {
  http::Hop refused;
  refused.error = "Socket Error # 10061\r\nConnection refused.";
  http::Hop server_error = Answered(500, R"({"error":{"error_code":10}})");
  server_error.error = "HTTP/1.1 500 X";
  auto followed = [](int status) {
    http::Hop hop = Answered(status, "");
    hop.followed_as_redirect = true;
    return hop;
  };
  // Refused by the client, which did not follow it: the call failed there.
  http::Hop refused_redirect = Answered(307, "");
  refused_redirect.error = "Redirect to another host refused: http://elsewhere/";
  http::Hop cut_short = Answered(200, R"({"response":)");
  cut_short.error = "Connection closed gracefully.";
  http::Hop interim_only;
  interim_only.blocks = {{"HTTP/1.1 100 Continue", 100, "Continue", {}}};
  interim_only.error = "Read timed out.";
  const struct {
    const char* name;
    http::Hop hop;
    Outcome outcome;
    QString status;
    QString message = {};
  } cases[] = {
      {"ok", Answered(200, R"({"response":[]})"), Outcome::kSuccess, u"200"_s},
      {"api error",
       Answered(200, R"({"error":{"error_code":4,"error_msg":"Incorrect signature"}})"),
       Outcome::kError, u"200, ошибка API 4"_s, u"Incorrect signature"_s},
      {"api error, message escaped", Answered(200, R"({"error":{"error_msg":"a\"b\u0434"}})"),
       Outcome::kError, u"200, ошибка API"_s, u"a\\\"b\\u0434"_s},
      {"api error, nothing in it", Answered(200, R"({"error":{}})"), Outcome::kError,
       u"200, ошибка API"_s},
      {"error member not at the top", Answered(200, R"({"response":{"error":1}})"),
       Outcome::kSuccess, u"200"_s},
      {"error object of a 500 is the status's", server_error, Outcome::kError, u"500"_s,
       u"HTTP/1.1 500 X"_s},
      {"a followed redirect", followed(302), Outcome::kRedirect, u"302"_s},
      {"a followed 201 with a Location", followed(201), Outcome::kRedirect, u"201"_s},
      {"a 302 not followed, at the limit", Answered(302, ""), Outcome::kError, u"302"_s},
      {"a redirect refused", refused_redirect, Outcome::kError, u"307, ошибка"_s,
       u"Redirect to another host refused: http://elsewhere/"_s},
      {"a body cut short", cut_short, Outcome::kError, u"200, ошибка"_s,
       u"Connection closed gracefully."_s},
      {"a 304, which the client does not follow", Answered(304, ""), Outcome::kError, u"304"_s},
      {"client error", Answered(404, "nope"), Outcome::kError, u"404"_s},
      {"no answer, a message of two lines", refused, Outcome::kError, u"ошибка"_s,
       u"Socket Error # 10061 Connection refused."_s},
      {"interim answer only", interim_only, Outcome::kError, u"ошибка"_s, u"Read timed out."_s},
      {"not ended", http::Hop{}, Outcome::kNone, u""_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HopSummary summary = SummarizeHop(c.hop);
    EXPECT_EQ(summary.outcome, c.outcome);
    EXPECT_EQ(StatusText(summary), c.status);
    EXPECT_EQ(HopRow(c.hop)[kStatus], c.status);
    EXPECT_EQ(HopRow(c.hop)[kMessage], c.message);
  }
}

TEST(CallSummary, ARedirectChainIsOneCall) {
  http::Hop post = Answered(307, "");
  post.form_lines = {"sid=", "method=wall%2Eget", "method=second"};
  post.started = std::chrono::system_clock::time_point(10s);
  post.duration = 40ms;
  http::Hop get = Answered(200, R"({"error":{"error_code":5,"error_msg":"x"}})");
  get.method = "GET";
  get.url = "http://h/done";
  get.started = post.started + 100ms;
  get.duration = 25ms;
  get.answer_head_size = 90;
  get.body_size = 2'000'000;  // a body the journal cut
  get.body.resize(100);

  const CallSummary call = SummarizeCall({&post, &get}, nullptr);
  EXPECT_EQ(call.api_method, "wall.get");
  EXPECT_TRUE(call.api);
  EXPECT_EQ(call.last.status, 200);
  // A cut body is no JSON, so nothing can be said of it.
  EXPECT_FALSE(call.last.api_error);
  EXPECT_EQ(call.total, 125ms);
  EXPECT_EQ(call.head_size, 90u);
  EXPECT_EQ(call.body_size, 2'000'000u);
  // The row is the last hop's under the call's method.
  const QStringList row = CallRow(call, get);
  EXPECT_EQ(row[kMethod], u"wall.get"_s);
  EXPECT_EQ(row[kUrl], u"http://h/done"_s);
  EXPECT_EQ(row[kDuration], u"25,0"_s);
  EXPECT_EQ(row[kHeadSize], u"90"_s);
  EXPECT_EQ(row[kBodySize], u"2000000"_s);

  // The signature's line wins over what was sent, and is taken as it was signed.
  request::Signature signature;
  signature.sorted_lines = {"api_id=1", "methods=no", "method=users.get%", "sid="};
  EXPECT_EQ(SummarizeCall({&post, &get}, &signature).api_method, "users.get%");
}

// Each phase ends at the client's mark for the next step, or at the hop's end for the step the
// hop ended in.
TEST(CallSummary, PhasesOfAHop) {
  using us = std::chrono::microseconds;
  const auto hop = [](std::optional<us> connected, std::optional<us> sent,
                      std::optional<us> first_byte, std::optional<us> last_byte, us duration) {
    http::Hop h;
    h.connected = connected;
    h.sent = sent;
    h.first_byte = first_byte;
    h.last_byte = last_byte;
    h.duration = duration;
    return h;
  };
  const std::nullopt_t none = std::nullopt;
  const struct {
    const char* name;
    http::Hop hop;
    us connected, first_byte, last_byte;
  } cases[] = {
      {"every step", hop(200us, 250us, 1200us, 1300us, 1400us), 200us, 1200us, 1300us},
      {"a connection kept from before", hop(none, 50us, 300us, 400us, 450us), 0us, 300us, 400us},
      {"never connected", hop(none, none, none, none, 5000us), 5000us, 5000us, 5000us},
      {"no answer came", hop(100us, 150us, none, none, 30000us), 100us, 30000us, 30000us},
      {"stalled in a send", hop(100us, none, none, none, 30000us), 100us, 30000us, 30000us},
      {"cut short in the body", hop(100us, 150us, 500us, none, 900us), 100us, 500us, 900us},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Phases phases = PhasesOf(c.hop);
    EXPECT_EQ(phases.connected, c.connected);
    EXPECT_EQ(phases.first_byte, c.first_byte);
    EXPECT_EQ(phases.last_byte, c.last_byte);
  }
}

TEST(CallSummary, APageReadIsNoApiCall) {
  http::Hop page = Answered(200, "<html>");
  page.method = "GET";
  const CallSummary call = SummarizeCall({&page}, nullptr);
  EXPECT_EQ(call.api_method, "");
  EXPECT_FALSE(call.api);
  EXPECT_EQ(CallRow(call, page)[kMethod], u"GET"_s);
  // A signed call is one whatever it sent.
  request::Signature signature;
  EXPECT_TRUE(SummarizeCall({&page}, &signature).api);

  http::Hop refused;
  refused.method = "GET";
  refused.error = "refused";
  const QStringList row = CallRow(SummarizeCall({&refused}, nullptr), refused);
  EXPECT_EQ(row[kStatus], u"ошибка"_s);
  EXPECT_EQ(row[kHeadSize], u""_s);
  EXPECT_EQ(row[kBodySize], u""_s);
}

}  // namespace
}  // namespace vkprobe::exchange
