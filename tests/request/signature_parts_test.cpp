// The signature's parts: in digest order, the secret masked, the sig as sent; and,
// over random lines on the wire, the shown parts with the secret in its slot hash to the sig
// that went out.
#include <gtest/gtest.h>

#include <random>

#include "error.h"
#include "http/http_client.h"
#include "md5_oracle.h"
#include "request/send_request.h"
#include "request/sign.h"
#include "scripted_peer.h"

namespace vkprobe::request {
namespace {

constexpr char kTestSecret[] = "T3stS3cr3t";
constexpr char kMask[] = "••••••••••";

TEST(Signature, PartsInDigestOrderWithTheSigThatIsSent) {
  struct Case {
    const char* what;
    std::string user_id;
    std::vector<std::string> user_lines;
    std::vector<std::string> parts;
    std::string text;
  };
  const Case cases[] = {
      {"logged out: empty user id and sid",
       "",
       {},
       {"", "api_id=270415", "sid=", kMask},
       "\"\" | api_id=270415 | sid= | ••••••••••"},
      {"lines as sorted, duplicates and Cyrillic kept",
       "12345",
       {"uids=1", "q=Привет", "uids=1"},
       {"12345", "api_id=270415", "q=Привет", "sid=s", "uids=1", "uids=1", kMask},
       "12345 | api_id=270415 | q=Привет | sid=s | uids=1 | uids=1 | ••••••••••"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string session_id = c.user_id.empty() ? "" : "s";
    const Signature signature =
        SignCall(session_id, c.user_id, c.user_lines, "270415", kTestSecret);
    EXPECT_EQ(signature.parts, c.parts);
    EXPECT_EQ(signature.SecretSlot(), c.parts.size() - 1);
    EXPECT_EQ(DigestInputText(signature), c.text);
    EXPECT_EQ(signature.sorted_lines, SortedLines(session_id, c.user_lines, "270415"));
    EXPECT_EQ(md5::Md5ToHex(signature.digest), md5::Md5ToHex(md5::Md5OfString([&] {
                std::string input;
                for (std::size_t i = 0; i + 1 < c.parts.size(); ++i) input += c.parts[i];
                return input + kTestSecret;
              }())));
    EXPECT_EQ(DigestInputText(signature).find(kTestSecret), std::string::npos);
  }
}

// The window's send step, against the peer: whatever the lines, the parts it was handed, the
// secret put in their slot and run together, give the sig the peer received.
TEST(Signature, TheShownPartsHashToTheSigOnTheWire) {
  std::mt19937 random(20261222);
  test::ScriptedPeer peer;
  const settings::Settings settings{"270415", kTestSecret, peer.Url(""), peer.Url("/api.php")};
  http::HttpClient client;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> lines(random() % 6);
    for (std::string& line : lines) {
      // Any byte but the line breaks a parameter line cannot hold.
      line.resize(random() % 12);
      for (char& c : line) {
        do {
          c = static_cast<char>(random() % 256);
        } while (c == '\r' || c == '\n');
      }
    }
    const std::string user_id = std::to_string(random() % 100000);
    peer.Script(test::OkAnswer("ok"));
    std::optional<Signature> shown;
    std::uint64_t shown_call = 0;
    try {
      SendSignedRequest(
          client, settings, "s" + std::to_string(round), user_id, lines, [](const std::string&) {},
          [&](std::uint64_t call, const Signature& signature) {
            shown_call = call;
            shown = signature;
          });
    } catch (const Error& error) {
      // The collation refuses some byte runs: then nothing is signed or sent.
      EXPECT_FALSE(shown) << error.Message();
      continue;
    }
    client.Disconnect();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown_call, client.Journal().Hops().back().call);
    std::string input;
    for (std::size_t i = 0; i < shown->parts.size(); ++i) {
      input += i == shown->SecretSlot() ? std::string(kTestSecret) : shown->parts[i];
    }
    const std::string sent = peer.Requests().back().bytes;
    const std::string sig_field = "&sig=" + test::Md5Hex(input);
    EXPECT_TRUE(sent.ends_with(sig_field)) << sent;
    EXPECT_EQ(sent.find(kTestSecret), std::string::npos);
  }
}

}  // namespace
}  // namespace vkprobe::request
