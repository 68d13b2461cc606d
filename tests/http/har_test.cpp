// The HAR log of hand-built hops: the HAR 1.2 format's required members with their types, a
// form post's redirect chain field by field with the session masked and kept, and the hops
// that carry no text answer: bytes that are not UTF-8, a cut body, a dropped body, a failed
// connection.
#include "http/har.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

namespace vkprobe::http {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono;
using namespace std::chrono_literals;

constexpr char kSecret[] = "T3stS3cr3t";  // made up; no hop ever holds it
// The mask names where a session is found, the form field and the cookie, and not the value
// itself. The values to hide are therefore taken from the hops, which is why the tests can change
// the session and keep this one mask.
constexpr HarMask kSession{.field = "sid", .cookie = "remixsid"};
// A run of 61 equal letters occurs nowhere else in the hops, so finding it in the log proves that
// the old session got through. The new session has a different text so that the two can be looked
// for separately.
const std::string kSid(61, 's');
const std::string kNewSid = "n3wS3ss10n";
// The Cyrillic name makes the byte count differ from the letter count: its 5 letters take 10
// bytes, and strlen gives 50 for the whole text. Sizes in the log are compared with that byte
// count.
constexpr char kBody[] = R"({"response":[{"uid":1,"first_name":"Павел"}]})";

// Splits a request head into name and value pairs by walking a view that shrinks from the front.
// The head must have a request line, then lines of the form "Name: value", then an empty line,
// since the empty line is what ends the loop. The pairs are copied into strings, so they do not
// depend on the head's storage.
std::vector<Header> HeadersOf(std::string_view head) {
  std::vector<Header> headers;
  // Drops the request line, which has no header in it, together with its line break.
  head.remove_prefix(head.find("\r\n") + 2);
  while (!head.starts_with("\r\n")) {
    const std::size_t colon = head.find(':');
    const std::size_t end = head.find("\r\n");
    // The value starts two characters past the colon, so exactly one space is expected there.
    // Further spaces stay in the value, and the tests with odd cookie spacing rely on that.
    headers.push_back(
        {std::string(head.substr(0, colon)), std::string(head.substr(colon + 2, end - colon - 2))});
    head.remove_prefix(end + 2);
  }
  return headers;
}

// Fills in the request side of a hop from its head and form lines, and leaves the answer and the
// time marks to the caller. What is not set afterwards keeps the defaults of Hop, which is how the
// failed hop below comes to have no answer.
Hop RequestHop(std::uint64_t serial, std::uint64_t call, std::string method, std::string url,
               const std::string& head, std::vector<std::string> form_lines = {}) {
  Hop hop;
  hop.serial = serial;
  hop.call = call;
  hop.method = std::move(method);
  hop.url = std::move(url);
  // The size is taken from the head alone, before the form is appended to the request, so that
  // request.size() minus head_size is the size of the body sent.
  hop.head_size = head.size();
  hop.request_headers = HeadersOf(head);
  hop.request = head;
  // Joins the form lines with "&" between them and none at the ends. This has to run before
  // form_lines is moved into the hop, because the loop still reads it.
  for (std::size_t i = 0; i < form_lines.size(); ++i) {
    hop.request += (i ? "&" : "") + form_lines[i];
  }
  hop.form_lines = std::move(form_lines);
  // The start has microseconds, 50.123456 s, while the log is expected to give three decimals,
  // 50.123.
  hop.started = sys_days{2026y / 12 / 22} + 10h + 19min + 50s + 123456us;
  return hop;
}

// A form post answered by a redirect that sets a new session, and the page it leads to, on
// the connection kept from the post, behind an interim "100" block.
std::vector<Hop> RedirectChain(const std::string& sid) {
  const std::vector<std::string> form = {"api_id=270415", "method=getProfiles",
                                         "name=%D0%98%D0%B2%D0%B0%D0%BD%20%26%3D", "sid=" + sid,
                                         "sig=0123456789abcdef0123456789abcdef"};
  // One "&" stands between two neighbouring lines, so five lines need four. With the 61-letter
  // session the lines add up to 170 bytes and Content-Length becomes 174.
  std::size_t body_size = form.size() - 1;
  for (const std::string& line : form) body_size += line.size();
  Hop post = RequestHop(1, 1, "POST", "http://api.example.com:8080/api.php",
                        "POST /api.php HTTP/1.0\r\nConnection: keep-alive\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(body_size) +
                            "\r\nCookie: remixchk=5;remixlang=0;remixsid=" + sid +
                            "\r\nHost: api.example.com:8080\r\nAccept: text/html, */*\r\n\r\n",
                        form);
  // Two Set-Cookie headers are given on purpose: the first has a full set of attributes and the
  // second has Secure alone, which shows what the log does with attributes that are absent.
  post.blocks = {{"HTTP/1.1 302 Found",
                  302,
                  "Found",
                  {{"Location", "/next?sid=" + sid + "&x=%41"},
                   {"Set-Cookie", "remixsid=" + kNewSid +
                                      "; path=/; domain=.example.com; "
                                      "expires=Tue, 22 Dec 2026 11:00:00 GMT; HttpOnly; "
                                      "SameSite=Lax"},
                   {"Set-Cookie", "remixlang=0; Secure"},
                   {"Content-Length", "0"}},
                  "HTTP/1.1"}};
  post.answer_head_size = 262;
  // These marks are running times from the start of the hop, not lengths of phases. The phases are
  // the differences: connect 1.5 ms, send 2.0 - 1.5 = 0.5, wait 12.25 - 2.0 = 10.25, receive 12.5
  // - 12.25 = 0.25. They add up to 12.5, so the duration of 13 ms is not the logged time of an
  // answered hop.
  post.connected = 1500us;
  post.sent = 2000us;
  post.first_byte = 12250us;
  post.last_byte = 12500us;
  post.duration = 13000us;
  post.bytes_sent = post.request.size();

  // The address still carries the old session, as the redirect gave it, while the Cookie line
  // already carries the new one. Masking has to deal with both in one hop.
  Hop get = RequestHop(2, 1, "GET", "http://api.example.com:8080/next?sid=" + sid + "&x=%41",
                       "GET /next?sid=" + sid + "&x=%41 HTTP/1.1\r\nCookie: remixsid=" + kNewSid +
                           "; remixlang=0\r\nHost: api.example.com:8080\r\n\r\n");
  get.blocks = {{"HTTP/1.1 100 Continue", 100, "Continue", {}},
                {"HTTP/1.1 200 OK",
                 200,
                 "OK",
                 {{"Content-Type", "application/json; charset=utf-8"},
                  {"Content-Length", std::to_string(std::strlen(kBody))}}}};
  get.body = kBody;
  get.body_size = std::strlen(kBody);
  get.answer_head_size = 108;
  // No connected mark is set, which is how a hop on a kept connection is described. Sending is
  // then counted from the start of the hop: 0.1 ms, followed by 5.0 of waiting and 0.2 of
  // receiving.
  get.sent = 100us;
  get.first_byte = 5100us;
  get.last_byte = 5300us;
  get.duration = 5400us;
  return {post, get};
}

// Makes the log as text, checks the text itself and returns it parsed for checks by field. The
// list holds pointers into hops, which stays alive for the whole call, so a caller may pass a
// temporary vector.
Json Har(const std::vector<Hop>& hops, const std::optional<HarMask>& mask) {
  std::vector<const Hop*> list;
  list.reserve(hops.size());
  for (const Hop& hop : hops) list.push_back(&hop);
  const std::string text = HarText(list, mask);
  EXPECT_EQ(text.find(kSecret), std::string::npos);
  // Laid out as one dump of the whole log, though it is made an entry at a time.
  Json har = Json::parse(text);
  // The parsed log is written out again with an indent of two and must give the same bytes. This
  // works because ordered_json keeps members in the order read, where the plain json type would
  // sort them by name. It also fixes the line break at the end of the text.
  EXPECT_EQ(har.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", text);
  return har;
}

// The members HAR 1.2 requires of each object, with their types; the timings' values and the
// total time as the format defines them.
void ExpectHar12(const Json& har) {
  // Checks one object against a list of names and types. A failed ASSERT leaves this lambda and
  // not the function around it, so the checks that follow still run; where tells which object a
  // message is about.
  auto expect = [](const Json& object, const char* where,
                   std::initializer_list<std::pair<const char*, Json::value_t>> members) {
    ASSERT_TRUE(object.is_object()) << where;
    for (const auto& [name, type] : members) {
      ASSERT_TRUE(object.contains(name)) << where << "." << name;
      const Json& member = object[name];
      // A parsed number gets the type its text suggests: 500 becomes unsigned, -1 signed and 12.5
      // a float. Comparing types directly would refuse a status of 500 as an integer, so
      // number_integer accepts both integer types here and number_float accepts any number.
      const bool fits = type == Json::value_t::number_float     ? member.is_number()
                        : type == Json::value_t::number_integer ? member.is_number_integer()
                                                                : member.type() == type;
      EXPECT_TRUE(fits) << where << "." << name << " is " << member.type_name();
    }
  };
  using T = Json::value_t;
  auto name_values = [&](const Json& list, const char* where) {
    ASSERT_TRUE(list.is_array()) << where;
    for (const Json& item : list) expect(item, where, {{"name", T::string}, {"value", T::string}});
  };
  expect(har, "", {{"log", T::object}});
  const Json& log = har["log"];
  expect(log, "log", {{"version", T::string}, {"creator", T::object}, {"entries", T::array}});
  EXPECT_EQ(log["version"], "1.2");
  expect(log["creator"], "creator", {{"name", T::string}, {"version", T::string}});
  // Exactly three decimals and a zone, either Z or an offset, are demanded, and regex_match makes
  // the pattern cover the whole string.
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d))");
  for (const Json& entry : log["entries"]) {
    expect(entry, "entry",
           {{"startedDateTime", T::string},
            {"time", T::number_float},
            {"request", T::object},
            {"response", T::object},
            {"cache", T::object},
            {"timings", T::object}});
    EXPECT_TRUE(std::regex_match(entry["startedDateTime"].get<std::string>(), iso));
    const Json& request = entry["request"];
    expect(request, "request",
           {{"method", T::string},
            {"url", T::string},
            {"httpVersion", T::string},
            {"cookies", T::array},
            {"headers", T::array},
            {"queryString", T::array},
            {"headersSize", T::number_integer},
            {"bodySize", T::number_integer}});
    name_values(request["cookies"], "request.cookies");
    name_values(request["headers"], "request.headers");
    name_values(request["queryString"], "request.queryString");
    // A request without a form has no postData, so the member is checked when it is there. A param
    // needs just its name, since a value is optional.
    if (request.contains("postData")) {
      expect(request["postData"], "postData",
             {{"mimeType", T::string}, {"params", T::array}, {"text", T::string}});
      for (const Json& param : request["postData"]["params"]) {
        expect(param, "params", {{"name", T::string}});
      }
    }
    const Json& response = entry["response"];
    expect(response, "response",
           {{"status", T::number_integer},
            {"statusText", T::string},
            {"httpVersion", T::string},
            {"cookies", T::array},
            {"headers", T::array},
            {"content", T::object},
            {"redirectURL", T::string},
            {"headersSize", T::number_integer},
            {"bodySize", T::number_integer}});
    name_values(response["cookies"], "response.cookies");
    name_values(response["headers"], "response.headers");
    expect(response["content"], "content", {{"size", T::number_integer}, {"mimeType", T::string}});
    const Json& timings = entry["timings"];
    expect(timings, "timings",
           {{"send", T::number_float}, {"wait", T::number_float}, {"receive", T::number_float}});
    // The total time must be the sum of the phases that took place. A phase that does not apply is
    // -1 and must not lower the sum: for the post, 1.5 + 0.5 + 10.25 + 0.25 gives 12.5, with
    // blocked, dns and ssl left out.
    double sum = 0;
    for (const auto& [name, value] : timings.items()) {
      ASSERT_TRUE(value.is_number()) << name;
      const bool optional =
          name == "blocked" || name == "dns" || name == "connect" || name == "ssl";
      EXPECT_GE(value.get<double>(), optional ? -1 : 0) << name;
      if (value.get<double>() > 0) sum += value.get<double>();
    }
    // Sums such as 0.1 + 5.0 + 0.2 are not exact in binary, hence the small tolerance.
    EXPECT_NEAR(entry["time"].get<double>(), sum, 1e-9);
  }
}

// The same hops are logged twice, with the mask and without it, and one set of expectations serves
// both: sid and new_sid hold either the mask text or the real values. Everything outside those two
// must come out alike in both runs.
TEST(HarTest, ARedirectChainFieldByFieldWithTheSessionMaskedAndKept) {
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "masked");
    const std::string sid = kept ? kSid : kMaskText;
    const std::string new_sid = kept ? kNewSid : kMaskText;
    const std::vector<Hop> hops = RedirectChain(kSid);
    const Json har = Har(hops, kept ? std::nullopt : std::optional(kSession));
    ExpectHar12(har);
    const std::string text = har.dump();
    // Both sides are booleans: the session must be found when it is kept and must be absent when
    // it is masked. The search covers the whole log, so a place that the checks by field do not
    // visit still counts.
    EXPECT_EQ(text.find(kSid) != std::string::npos, kept);
    EXPECT_EQ(text.find(kNewSid) != std::string::npos, kept);

    const Json& log = har["log"];
    EXPECT_EQ(log["creator"]["name"], "vkprobe");
    EXPECT_FALSE(log["creator"]["version"].get<std::string>().empty());
    ASSERT_EQ(log["entries"].size(), 2u);

    const Json& post = log["entries"][0];
    EXPECT_EQ(post["startedDateTime"], "2026-12-22T10:19:50.123Z");
    EXPECT_EQ(post["time"], 12.5);
    EXPECT_EQ(post["timings"], Json::parse(R"({"blocked":-1,"dns":-1,"connect":1.5,"send":0.5,
                                               "wait":10.25,"receive":0.25,"ssl":-1})"));
    EXPECT_EQ(post["cache"], Json::object());
    EXPECT_FALSE(post.contains("_error"));
    const Json& request = post["request"];
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["url"], "http://api.example.com:8080/api.php");
    EXPECT_EQ(request["headersSize"], hops[0].head_size);
    // The body size comes from the bytes sent, so masking the form's text does not change it.
    EXPECT_EQ(request["bodySize"], hops[0].request.size() - hops[0].head_size);
    EXPECT_EQ(request["queryString"], Json::array());
    ASSERT_EQ(request["headers"].size(), 6u);
    EXPECT_EQ(request["headers"][0], Json({{"name", "Connection"}, {"value", "keep-alive"}}));
    EXPECT_EQ(request["headers"][3],
              Json({{"name", "Cookie"}, {"value", "remixchk=5;remixlang=0;remixsid=" + sid}}));
    EXPECT_EQ(request["cookies"], Json::parse(R"([{"name":"remixchk","value":"5"},
        {"name":"remixlang","value":"0"},{"name":"remixsid","value":")" +
                                              sid + "\"}]"));
    const Json& post_data = request["postData"];
    EXPECT_EQ(post_data["mimeType"], "application/x-www-form-urlencoded");
    // The text keeps the form as it was sent, percent signs included, while the params below are
    // decoded: "%20%26%3D" becomes a space, "&" and "=". Decoding therefore has to come after the
    // split at "&", or the name would break in two.
    EXPECT_EQ(post_data["text"],
              "api_id=270415&method=getProfiles&"
              "name=%D0%98%D0%B2%D0%B0%D0%BD%20%26%3D&sid=" +
                  sid + "&sig=0123456789abcdef0123456789abcdef");
    EXPECT_EQ(post_data["params"], Json::parse(R"([{"name":"api_id","value":"270415"},
        {"name":"method","value":"getProfiles"},{"name":"name","value":"Иван &="},
        {"name":"sid","value":")" + sid + R"("},
        {"name":"sig","value":"0123456789abcdef0123456789abcdef"}])"));

    const Json& redirect = post["response"];
    EXPECT_EQ(redirect["status"], 302);
    EXPECT_EQ(redirect["statusText"], "Found");
    // The redirect's address is repeated as the header gives it, still relative and with "%41" as
    // it stands. The same query in the next entry's queryString is decoded, so x reads "A" there.
    EXPECT_EQ(redirect["redirectURL"], "/next?sid=" + sid + "&x=%41");
    EXPECT_EQ(redirect["headers"][0],
              Json({{"name", "Location"}, {"value", "/next?sid=" + sid + "&x=%41"}}));
    EXPECT_EQ(redirect["headers"][1]["value"],
              "remixsid=" + new_sid +
                  "; path=/; domain=.example.com; expires=Tue, 22 Dec 2026 11:00:00 GMT; "
                  "HttpOnly; SameSite=Lax");
    // The attributes are normalized: the leading dot of the domain goes, and the date becomes ISO
    // 8601 in UTC. Path, domain, expires and sameSite are left out when the header lacks them, as
    // for remixlang, but httpOnly and secure are written as true or false for both cookies.
    EXPECT_EQ(redirect["cookies"], Json::parse(R"([{"name":"remixsid","value":")" + new_sid +
                                               R"(","path":"/","domain":"example.com",
        "expires":"2026-12-22T11:00:00.000Z","httpOnly":true,"secure":false,"sameSite":"Lax"},
        {"name":"remixlang","value":"0","httpOnly":false,"secure":true}])"));
    EXPECT_EQ(redirect["content"], Json::parse(R"({"size":0,"mimeType":"","text":""})"));
    EXPECT_EQ(redirect["bodySize"], 0);
    EXPECT_EQ(redirect["headersSize"], 262);
    EXPECT_EQ(redirect["httpVersion"], "HTTP/1.1");

    const Json& get = log["entries"][1];
    EXPECT_EQ(get["time"], 5.3);
    EXPECT_EQ(get["timings"]["connect"], -1);  // on the post's connection
    EXPECT_EQ(get["timings"]["send"], 0.1);
    EXPECT_EQ(get["timings"]["wait"], 5.0);
    EXPECT_EQ(get["timings"]["receive"], 0.2);
    EXPECT_EQ(get["request"]["method"], "GET");
    EXPECT_EQ(get["request"]["url"], "http://api.example.com:8080/next?sid=" + sid + "&x=%41");
    EXPECT_EQ(get["request"]["queryString"],
              Json::parse(R"([{"name":"sid","value":")" + sid + R"("},{"name":"x","value":"A"}])"));
    EXPECT_EQ(get["request"]["cookies"][0], Json({{"name", "remixsid"}, {"value", new_sid}}));
    EXPECT_EQ(get["request"]["bodySize"], 0);
    EXPECT_FALSE(get["request"].contains("postData"));
    const Json& page = get["response"];
    EXPECT_EQ(page["status"], 200);  // the final block, not the interim one
    EXPECT_EQ(page["statusText"], "OK");
    EXPECT_EQ(page["redirectURL"], "");
    EXPECT_EQ(page["cookies"], Json::array());
    EXPECT_EQ(page["content"]["size"], std::strlen(kBody));
    EXPECT_EQ(page["content"]["mimeType"], "application/json; charset=utf-8");
    EXPECT_EQ(page["content"]["text"], kBody);
    // Non-ASCII text that is valid UTF-8 stays readable text; the encoding member marks base64.
    EXPECT_FALSE(page["content"].contains("encoding"));
    EXPECT_EQ(page["bodySize"], std::strlen(kBody));
    EXPECT_EQ(page["headersSize"], 108);  // both blocks' heads
  }
}

// The log comes a hop at a time, the head with the first, the end alone; an empty journal
// gives a log without entries.
TEST(HarTest, PiecesMakeTheLogAHopAtATime) {
  const std::vector<Hop> hops = RedirectChain(kSid);
  HarPieces pieces({&hops[0], &hops[1]}, std::nullopt);
  std::string text = pieces.Entry(hops[0]);
  EXPECT_EQ(text.rfind("{\n  \"log\": {", 0), 0U);
  const std::string second = pieces.Entry(hops[1]);
  EXPECT_EQ(second.rfind(",\n      {", 0), 0U);
  // The first hop is logged again as a third entry. It now starts with a comma and no opening, so
  // the state of the pieces decides this and not the hop.
  text += second + pieces.Entry(hops[0]);
  const std::string end = pieces.End();
  EXPECT_EQ(end, "\n    ]\n  }\n}\n");
  text += end;
  EXPECT_EQ(text, HarText({&hops[0], &hops[1], &hops[0]}, std::nullopt));
  EXPECT_EQ(Json::parse(text)["log"]["entries"].size(), 3U);

  // Har also compares the layout, so the empty log must be written just as a dump writes an empty
  // array.
  const Json empty = Har({}, std::nullopt);
  EXPECT_EQ(empty["log"]["entries"], Json::array());
}

// An empty value has nothing to hide, and as a text to search for it would match at every
// position. The Cookie line, the cookies, the params and the form's text must all show it as empty
// and not as the mask text.
TEST(HarTest, AnEmptySessionStaysEmptyWhenMasked) {
  const Json har = Har(RedirectChain(""), kSession);
  const Json& request = har["log"]["entries"][0]["request"];
  EXPECT_EQ(request["cookies"][2], Json({{"name", "remixsid"}, {"value", ""}}));
  EXPECT_EQ(request["headers"][3]["value"], "remixchk=5;remixlang=0;remixsid=");
  EXPECT_EQ(request["postData"]["params"][3], Json({{"name", "sid"}, {"value", ""}}));
  EXPECT_NE(request["postData"]["text"].get<std::string>().find("&sid=&"), std::string::npos);
}

// A session of whitespace alone, in the form, the Cookie line or a Set-Cookie, is no value to
// mask: the masked log is the log as sent, every space and tab of it kept.
TEST(HarTest, ASessionOfWhitespaceAloneIsNotMasked) {
  // The form's values decoded: "+" and "%20" are spaces there, not in a cookie.
  for (const std::string blank : {" ", "+", "%20", "\t", " \r\n"}) {
    SCOPED_TRACE(blank);
    // The address and the field m are full of spaces, tabs and plus signs. If a blank session were
    // taken as a value to mask, these would be replaced too and the two logs would differ.
    Hop hop = RequestHop(1, 1, "POST", "http://vk.example/?q=a+b%20c d",
                         "POST / HTTP/1.0\r\nCookie: remixsid=\t ;x=1 2\r\n\r\n",
                         {"sid=" + blank, "m=a b\tc+d"});
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Set-Cookie", "remixsid= \t; Path=/"}}}};
    const std::string masked = HarText({&hop}, kSession);
    EXPECT_EQ(masked.find(kMaskText), std::string::npos) << masked;
    EXPECT_EQ(masked, HarText({&hop}, std::nullopt));
  }
}

// A value is masked whole wherever it stands: the longest first where one holds another, a
// space of it sent as "+", a byte of it percent-encoded at the very end of a text.
TEST(HarTest, ASessionValueIsMaskedWholeAsItStands) {
  // In the first case the form gives "abc" and the cookie "abcdef". Replacing the shorter one
  // first would turn the address into "q=MASKEDdef" and leave half of the longer one in the log.
  // In the last case "%21" is the end of the address, so a match has to be able to finish on an
  // escape.
  const struct {
    std::string sid, cookie, url, masked_url;
  } cases[] = {
      {"abc", "abcdef", "http://vk.example/?q=abcdef", "http://vk.example/?q=MASKED"},
      {"a b", "Zq9", "http://vk.example/?sid=a+b&q=a b", "http://vk.example/?sid=MASKED&q=MASKED"},
      {"ab!", "Zq9", "http://vk.example/?sid=ab%21", "http://vk.example/?sid=MASKED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const Hop hop = RequestHop(1, 1, "POST", c.url,
                               "POST / HTTP/1.0\r\nCookie: remixsid=" + c.cookie + "\r\n\r\n",
                               {"sid=" + c.sid});
    EXPECT_EQ(Har({hop}, kSession)["log"]["entries"][0]["request"]["url"], c.masked_url);
  }
}

// The session's values are those of the fields named sid and the cookies named remixsid
// (ignoring case); only the values are replaced, and fields and cookies of other names keep
// theirs.
TEST(HarTest, EverySessionFieldAndCookieIsMaskedAndNothingElse) {
  // The first case has session fields and cookies, the second has names that merely resemble them.
  // Field names must match exactly, so "SID", " sid" and "xsid" do not count, while "RemixSid"
  // does as a cookie. In the second case "Sa1" stays in the address although its field is named
  // sid: a value is collected from the form or a cookie, not from the address.
  const struct {
    std::vector<std::string> form;
    std::string cookie, set_cookie;
    std::string text, masked_cookie, masked_set_cookie, masked_url;
    std::vector<std::string> values;  // of the params
  } cases[] = {
      {{"sid=Sa1", "m=1", "sid=Sb2"},
       " RemixSid = Sv4 ;remixsid2=Nw5",
       "REMIXSID=Sv4; Path=/",
       "sid=MASKED&m=1&sid=MASKED",
       " RemixSid = MASKED ;remixsid2=Nw5",
       "REMIXSID=MASKED; Path=/",
       "http://vk.example/?sid=MASKED&sid=&a=sid#f",
       {"MASKED", "1", "MASKED"}},
      {{"SID=Na1", " sid=Nb2", "xsid=Nc3", "sid"},
       "a=remixsid=Nv4",
       "a=1; remixsid=Nv4",
       "SID=Na1& sid=Nb2&xsid=Nc3&sid",
       "a=remixsid=Nv4",
       "a=1; remixsid=Nv4",
       "http://vk.example/?sid=Sa1&sid=&a=sid#f",
       {"Na1", "Nb2", "Nc3", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Hop hop = RequestHop(1, 1, "POST", "http://vk.example/?sid=Sa1&sid=&a=sid#f",
                         "POST /?sid=Sa1 HTTP/1.0\r\nCookie: " + c.cookie + "\r\n\r\n", c.form);
    // In the second case remixsid stands after "a=1;" in the Set-Cookie line, in the place of an
    // attribute, so it is no cookie and keeps its value.
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {{"Set-Cookie", c.set_cookie}}}};
    const Json har = Har({hop}, kSession);
    const Json& request = har["log"]["entries"][0]["request"];
    EXPECT_EQ(request["url"], c.masked_url);
    EXPECT_EQ(request["postData"]["text"], c.text);
    EXPECT_EQ(request["headers"][0]["value"], c.masked_cookie);
    const Json& response = har["log"]["entries"][0]["response"];
    EXPECT_EQ(response["headers"][0]["value"], c.masked_set_cookie);
    std::vector<std::string> values;
    for (const Json& param : request["postData"]["params"]) values.push_back(param["value"]);
    EXPECT_EQ(values, c.values);
    // Two yes-or-no answers are compared, so this checks both directions: the session cookie is
    // masked and another one, such as remixsid2, is not. The name is expected without the spaces
    // that surround it in the header.
    for (const Json& cookie : request["cookies"]) {
      EXPECT_EQ(cookie["value"] == kMaskText, cookie["name"] == "RemixSid");
    }
    EXPECT_EQ(response["cookies"][0]["value"] == kMaskText,
              response["cookies"][0]["name"] == "REMIXSID");
  }
}

TEST(HarTest, BytesThatAreNoUtf8ACutOrDroppedBodyAndAFailedHop) {
  Hop binary =
      RequestHop(3, 2, "GET", "http://vk.example/", "GET / HTTP/1.1\r\nHost: vk.example\r\n\r\n");
  binary.blocks = {{"HTTP/1.1 500 Internal Server Error",
                    500,
                    "Internal Server Error",
                    {{"Content-Type", "image/jpeg"}, {"X-Bytes", "a\xFF\xC0\xAF"}}}};
  // The length is given because the bytes include a zero, at which a plain C string would end. The
  // body_size of 2000000 against 6 bytes held is what marks the body as cut.
  binary.body = std::string("\xFF\xD8\xFF\0ab", 6);
  binary.body_size = 2000000;
  binary.connected = 1000us;
  binary.sent = 1000us;
  binary.first_byte = 3000us;
  binary.last_byte = 4000us;
  binary.duration = 4000us;
  binary.error = "Read timed out.";

  // The bytes are an overlong "/", a surrogate and a code above U+10FFFF, 11 in all. The body size
  // is set to match, so this hop is whole and its base64 has no comment about a cut.
  Hop overlong = binary;  // text that looks like UTF-8 but is not
  overlong.body = "\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80";
  overlong.body_size = overlong.body.size();
  overlong.error.clear();

  Hop refused = RequestHop(4, 3, "POST", "http://127.0.0.1:9/api.php",
                           "POST /api.php HTTP/1.0\r\nContent-Length: 5\r\n\r\n", {"sid=x"});
  refused.duration = 2000us;
  refused.error = "Socket Error # 111\nConnection refused.";

  // The marks stop at sent, so the rest of the duration belongs to the wait: 30.7 - 0.7 = 30.0 ms.
  // The refused hop has no marks at all, and its whole 2 ms go to connect.
  Hop silent = refused;  // connected and sent, then no answer came
  silent.connected = 500us;
  silent.sent = 700us;
  silent.duration = 30700us;
  silent.error = "Read timed out.";

  // The body goes but body_size stays at 11, so the log can still tell how long the answer was.
  // The flag is what tells a dropped body from an empty one.
  Hop dropped = overlong;  // its body let go to keep the journal within its budget
  dropped.body.clear();
  dropped.body_dropped = true;

  const Json har = Har({binary, overlong, refused, silent, dropped}, kSession);
  ExpectHar12(har);
  const Json& entries = har["log"]["entries"];
  ASSERT_EQ(entries.size(), 5u);

  EXPECT_EQ(entries[0]["response"]["status"], 500);
  // The six bytes FF D8 FF 00 61 62 make "/9j/" and "AGFi" in base64. The size in content is that
  // of the bytes kept, unlike bodySize.
  EXPECT_EQ(entries[0]["response"]["content"],
            Json::parse(R"({"size":6,"mimeType":"image/jpeg","text":"/9j/AGFi","encoding":"base64",
                            "comment":"only the first 6 bytes were kept"})"));
  EXPECT_EQ(entries[0]["response"]["bodySize"], 2000000);  // the whole body, not what was kept
  EXPECT_EQ(entries[0]["_error"], "Read timed out.");
  // A header is text in the log: bytes that are not UTF-8 show as U+FFFD.
  EXPECT_EQ(entries[0]["response"]["headers"][1]["value"], "a\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(entries[1]["response"]["content"]["encoding"], "base64");
  EXPECT_EQ(entries[1]["response"]["content"]["text"], "wK8g7aCAIPSQgIA=");
  EXPECT_FALSE(entries[1].contains("_error"));

  const Json& failed = entries[2];
  // A hop without an answer still gets a full entry. The request is logged and masked as usual,
  // and the response has the required members with status 0, empty texts and a body size of -1 for
  // unknown.
  EXPECT_EQ(failed["_error"], "Socket Error # 111\nConnection refused.");
  EXPECT_EQ(failed["request"]["postData"]["text"], "sid=MASKED");
  EXPECT_EQ(failed["response"]["status"], 0);
  EXPECT_EQ(failed["response"]["statusText"], "");
  EXPECT_EQ(failed["response"]["headers"], Json::array());
  EXPECT_EQ(failed["response"]["bodySize"], -1);
  EXPECT_EQ(failed["time"], 2.0);  // all of it spent trying to connect
  EXPECT_EQ(failed["timings"]["connect"], 2.0);
  EXPECT_EQ(entries[3]["time"], 30.7);
  EXPECT_EQ(entries[3]["timings"]["wait"], 30.0);  // the wait it failed in
  EXPECT_EQ(entries[3]["timings"]["receive"], 0);
  EXPECT_EQ(entries[4]["response"]["content"],
            Json::parse(R"({"size":0,"mimeType":"image/jpeg","text":"",
                            "comment":"the body was dropped to keep the journal within its memory budget",
                            "_dropped":true})"));
  EXPECT_EQ(entries[4]["response"]["bodySize"], overlong.body.size());
}

TEST(HarTest, EachFaultAloneMakesABodyBase64AndEmptyQueryFieldsAreSkipped) {
  // One fault a body: an overlong form, a surrogate, a code past U+10FFFF; the highest code
  // and the last before the surrogates stay text.
  const std::pair<std::string, bool> bodies[] = {
      {"a\xC0\xAF", false},        {"a\xED\xA0\x80", false}, {"a\xF4\x90\x80\x80", false},
      {"a\xF4\x8F\xBF\xBF", true}, {"a\xED\x9F\xBF", true},
  };
  // The leading "a" puts the fault after a good byte, so a check of the first byte alone would not
  // find it. The address has an empty field between "&&" and another after the last "&", and
  // neither may become a query entry.
  for (const auto& [body, text] : bodies) {
    SCOPED_TRACE(::testing::PrintToString(body));
    Hop hop = RequestHop(1, 1, "GET", "http://vk.example/p?a=1&&b=2&",
                         "GET /p?a=1&&b=2& HTTP/1.1\r\nHost: vk.example\r\n\r\n");
    hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {}}};
    hop.body = body;
    hop.body_size = body.size();
    const Json har = Har({hop}, kSession);
    const Json& entry = har["log"]["entries"][0];
    EXPECT_EQ(entry["response"]["content"].contains("encoding"), !text);
    EXPECT_EQ(entry["request"]["queryString"],
              Json::parse(R"([{"name":"a","value":"1"},{"name":"b","value":"2"}])"));
  }
}

// A session id that holds "%" followed by hex digits, sent raw in the Cookie line: every copy
// of it is masked, where it stands as sent and where "%25" stands for its "%", and so is the
// query field that decodes it into other bytes.
TEST(HarTest, ASessionIdHoldingPercentSignsIsMaskedAsSentAndAsEncoded) {
  // Decoded as a query value, this id changes: "%De" becomes the byte DE and "%25" becomes "%".
  // The encoded form writes "%25" for both percent signs and decodes back to the id, so the form
  // yields the true value to look for.
  const std::string sid = "c6Ca1%DeeDA32FE%254835b7f9df";
  const std::string encoded = "c6Ca1%25DeeDA32FE%25254835b7f9df";
  Hop hop = RequestHop(1, 1, "POST", "http://vk.example/api.php?sid=" + sid,
                       "POST /api.php?sid=" + sid + " HTTP/1.0\r\nCookie: remixsid=" + sid +
                           "\r\nHost: vk.example\r\n\r\n",
                       {"sid=" + encoded});
  hop.blocks = {{"HTTP/1.1 200 OK", 200, "OK", {}}};
  hop.body = "{\"echo\":\"" + sid + "\"}";
  hop.body_size = hop.body.size();
  std::vector<const Hop*> list = {&hop};
  const std::string text = HarText(list, kSession);
  // This stretch follows the first escape and contains no percent sign, so it reads the same in
  // the raw, the encoded and the wrongly decoded copy. One search thus covers the address, the
  // query, the headers, the form and the body that echoes the id.
  EXPECT_EQ(text.find("eDA32FE"), std::string::npos) << text;
}

}  // namespace
}  // namespace vkprobe::http
