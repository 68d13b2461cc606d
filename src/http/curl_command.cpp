#include "http/curl_command.h"

#include <string_view>
#include <vector>

#include "error.h"
#include "http/ascii.h"
#include "http/header_line.h"
#include "text/shell_quote.h"
#include "text/text.h"

namespace vkprobe::http {

using text::ShellQuote;

namespace {

// Bash's printf format that writes exactly `bytes`: printable ASCII as it stands, every other
// byte, "%", "\\" and "'" as three octal digits.
std::string PrintfFormat(std::string_view bytes) {
  std::string format = "'";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '%' && c != '\\' && c != '\'') {
      format += c;
    } else {
      format += {'\\', static_cast<char>('0' + (byte >> 6)),
                 static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
    }
  }
  return format + "'";
}

// A target curl's URL parser leaves exactly as it is.
bool PlainTarget(std::string_view target) {
  if (target.empty() || target.front() != '/' || target.find("/.") != std::string_view::npos) {
    return false;
  }
  for (char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || std::string_view("[]{}").find(c) != std::string_view::npos)
      return false;
  }
  return true;
}

bool HasHeader(const Hop& hop, std::string_view name) {
  for (const Header& header : hop.request_headers) {
    if (EqualsIgnoreCase(header.name, name)) return true;
  }
  return false;
}

bool HoldsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Linux takes no single argument of 128 KiB or more (MAX_ARG_STRLEN, its NUL included);
// bash's printf is a builtin, which no such bound holds.
constexpr std::size_t kLongestArgument = 128 * 1024 - 1;

}  // namespace

std::optional<std::string> WhyNoCurlCommand(const Hop& hop) {
  if (hop.request.empty()) return "No curl command: this hop sent no request";
  bool nul = HoldsNul(hop.method) || HoldsNul(hop.target);
  for (const Header& header : hop.request_headers) {
    nul = nul || HoldsNul(header.name) || HoldsNul(header.value);
  }
  if (nul) {
    return "No curl command: a NUL byte in the request line or a header, which curl cannot send";
  }
  // curl sends a header as given; the lines it is given must make up the head exactly.
  std::string head = hop.method + " " + hop.target + " " + hop.version + "\r\n";
  bool sendable = true;
  for (const Header& header : hop.request_headers) {
    sendable = sendable && !header.name.empty() && header.name.front() != '@';
    head += HeaderLine(header) + "\r\n";
  }
  if (!sendable || head + "\r\n" != std::string_view(hop.request).substr(0, hop.head_size)) {
    return "No curl command: a header line curl would not send as it stands";
  }
  return std::nullopt;
}

std::string CurlCommand(const Hop& hop) {
  if (const auto why = WhyNoCurlCommand(hop)) throw Error(*why);
  const std::string_view body = std::string_view(hop.request).substr(hop.head_size);
  const bool has_data = hop.method == "POST" || !body.empty();
  // The hop's URL is its origin followed by its target.
  const std::string origin = hop.url.substr(0, hop.url.size() - hop.target.size());

  std::vector<std::string> arguments;
  if (hop.version == "HTTP/1.0") arguments.emplace_back("--http1.0");
  if (hop.method != (has_data ? "POST" : "GET")) {
    arguments.push_back("-X " + ShellQuote(hop.method));
  }
  if (PlainTarget(hop.target)) {
    arguments.push_back(ShellQuote(origin + hop.target));
  } else {
    arguments.push_back(ShellQuote(origin + "/"));
    arguments.push_back("--request-target " + ShellQuote(hop.target));
  }

  // Host always: a given Host line would otherwise go to the top.
  std::vector<std::string_view> cleared = {"Host"};
  for (std::string_view name : {"User-Agent", "Accept"}) {
    if (!HasHeader(hop, name)) cleared.push_back(name);
  }
  if (has_data) {
    for (std::string_view name : {"Content-Type", "Content-Length"}) {
      if (!HasHeader(hop, name)) cleared.push_back(name);
    }
    if (hop.version != "HTTP/1.0" && !HasHeader(hop, "Expect")) cleared.push_back("Expect");
  }
  for (std::string_view name : cleared) {
    arguments.push_back("-H " + ShellQuote(std::string(name) + ":"));
  }

  // curl drops a header given as "Name:" and sends "Name;" as "Name:".
  for (const Header& header : hop.request_headers) {
    arguments.push_back("-H " +
                        ShellQuote(header.value.empty() ? header.name + ";" : HeaderLine(header)));
  }

  std::string command = "curl";
  if (has_data && (HoldsNul(body) || body.size() > kLongestArgument)) {
    command = "printf " + PrintfFormat(body) + " | curl";
    arguments.emplace_back("--data-binary @-");
  } else if (has_data) {
    // --data-binary would read a file for a body starting with "@"; --data-raw never does.
    const char* option = !body.empty() && body.front() == '@' ? "--data-raw " : "--data-binary ";
    arguments.push_back(option + ShellQuote(body));
  }

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    command += i == 0 ? " " : " \\\n  ";
    command += arguments[i];
  }
  return command;
}

}  // namespace vkprobe::http
