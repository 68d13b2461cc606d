/*
 * Turns a signed call's sorted name=value lines back into what a user would type: the lines named
 * api_id, sid and sig are left out, and the rest become quoted arguments after the session and the
 * user.
 */
#include "exchange/call_lines.h"

#include <string_view>

#include "error.h"
#include "text/shell_quote.h"

namespace vkprobe::exchange {

namespace {

// A line without '=' is its own name, since substr(0, npos) takes it whole.
std::string_view NameOf(std::string_view line) { return line.substr(0, line.find('=')); }

bool Added(std::string_view line) {
  const std::string_view name = NameOf(line);
  return name == "api_id" || name == "sid" || name == "sig";
}

// The session the call was signed for: the value of its sid line.
std::string SessionOf(const request::Signature& signature) {
  for (const std::string& line : signature.sorted_lines) {
    if (line.starts_with("sid=")) return line.substr(4);
  }
  // Without a sid line the session is empty, and the command still gets a --sid argument.
  return {};
}

}  // namespace

std::vector<std::string> OwnLines(const request::Signature& signature) {
  std::vector<std::string> lines;
  for (const std::string& line : signature.sorted_lines) {
    if (!Added(line)) lines.push_back(line);
  }
  return lines;
}

std::optional<std::string> WhyNoVkprobeCallCommand(const request::Signature& signature) {
  for (const std::string& part : signature.parts) {
    if (part.find('\0') != std::string::npos) {
      return "No vkprobe-call command: a NUL byte in a line, which no argument can carry";
    }
  }
  return std::nullopt;
}

std::string VkprobeCallCommand(const request::Signature& signature) {
  // `parts` must not be empty: its first element is the --uid value below.
  if (const auto why = WhyNoVkprobeCallCommand(signature)) throw Error(*why);
  std::string command = "vkprobe-call --sid " + text::ShellQuote(SessionOf(signature)) + " --uid " +
                        text::ShellQuote(signature.parts.front()) + " --";
  for (const std::string& line : OwnLines(signature)) command += ' ' + text::ShellQuote(line);
  return command;
}

}  // namespace vkprobe::exchange
