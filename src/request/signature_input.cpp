#include "request/signature_input.h"

#include "request/sign.h"

namespace vkprobe::request {

namespace {
constexpr std::string_view kSigPrefix = "sig=";
}  // namespace

SignatureInput LaySignatureOpen(const std::vector<std::string>& sorted_lines,
                                const std::string& user_id, const std::string& app_secret) {
  SignatureInput input;
  input.parts.reserve(sorted_lines.size() + 2);
  input.parts.push_back(user_id);
  input.parts.insert(input.parts.end(), sorted_lines.begin(), sorted_lines.end());
  input.parts.emplace_back(kMaskedSecret);
  // The sig comes from SignedLines itself, so that what is shown is what is sent.
  input.sig = SignedLines(sorted_lines, user_id, app_secret).back().substr(kSigPrefix.size());
  return input;
}

std::string DigestInputText(const SignatureInput& input) {
  std::string text;
  for (std::size_t i = 0; i < input.parts.size(); ++i) {
    if (i > 0) text += " | ";
    text += input.parts[i];
  }
  return text;
}

}  // namespace vkprobe::request
