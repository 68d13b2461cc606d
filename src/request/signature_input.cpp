/*
 * Rebuilds the displayed digest input from lines that are already signed, without needing the
 * secret, and joins it into one line for showing.
 */
#include "request/signature_input.h"

namespace vkprobe::request {

namespace {
constexpr std::string_view kSigPrefix = "sig=";
}  // namespace

SignatureInput LaySignatureOpen(const std::vector<std::string>& signed_lines,
                                const std::string& user_id) {
  SignatureInput input;
  input.parts.reserve(signed_lines.size() + 1);
  input.parts.push_back(user_id);
  // Needs at least one line, the "sig=" one last: it is left out of the parts and gives its digits
  // below.
  input.parts.insert(input.parts.end(), signed_lines.begin(), signed_lines.end() - 1);
  input.parts.emplace_back(kMaskedSecret);
  input.sig = signed_lines.back().substr(kSigPrefix.size());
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
