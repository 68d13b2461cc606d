// The signature laid open: the parts in digest order, the secret masked, the sig as sent.
#include "request/signature_input.h"

#include <gtest/gtest.h>

#include "request/sign.h"

namespace vkprobe::request {
namespace {

constexpr char kTestSecret[] = "T3stS3cr3t";
constexpr char kMask[] = "••••••••••";

TEST(SignatureInput, PartsInDigestOrderWithTheSigThatIsSent) {
  struct Case {
    const char* what;
    std::string user_id;
    std::vector<std::string> user_lines;
    std::vector<std::string> parts;
    std::string text;
  };
  // An empty user id still takes the first place among the parts, which is why the first text
  // begins with the separator. Two equal lines give two parts.
  const Case cases[] = {
      {"logged out: empty user id and sid",
       "",
       {},
       {"", "api_id=270415", "sid=", kMask},
       " | api_id=270415 | sid= | ••••••••••"},
      {"lines as sorted, duplicates and Cyrillic kept",
       "12345",
       {"uids=1", "q=Привет", "uids=1"},
       {"12345", "api_id=270415", "q=Привет", "sid=s", "uids=1", "uids=1", kMask},
       "12345 | api_id=270415 | q=Привет | sid=s | uids=1 | uids=1 | ••••••••••"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a user id the session id is empty too, which gives the bare "sid=" of the first
    // case.
    const std::vector<std::string> sorted =
        SortedLines(c.user_id.empty() ? "" : "s", c.user_lines, "270415");
    // Only the signed lines and the user id are handed over here, not the secret.
    const SignatureInput input =
        LaySignatureOpen(SignedLines(sorted, c.user_id, kTestSecret), c.user_id);
    EXPECT_EQ(input.parts, c.parts);
    EXPECT_EQ(DigestInputText(input), c.text);
    // The sig is held without its "sig=" prefix. Signing the same lines again gives the same sig,
    // so the two can be compared.
    EXPECT_EQ("sig=" + input.sig, SignedLines(sorted, c.user_id, kTestSecret).back());
    EXPECT_EQ(DigestInputText(input).find(kTestSecret), std::string::npos);
  }
}

}  // namespace
}  // namespace vkprobe::request
