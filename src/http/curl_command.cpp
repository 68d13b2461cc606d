#include "http/curl_command.h"

#include <vector>

#include "http/ascii.h"
#include "http/url.h"
#include "text/text.h"

namespace vkprobe::http {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr int kDefaultPort = 80;

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Text that is not valid UTF-8 goes with every byte from 0x80 on escaped: a terminal or the
// clipboard would turn such bytes into replacement characters, and the command would send
// other bytes than the request did.
std::string ShellQuote(std::string_view text) {
  const bool escape_high = text::Utf8ToAnsi(text) != text;
  bool plain = !escape_high;
  for (char c : text) plain = plain && !IsControl(c);
  if (plain) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    return quoted + "'";
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "$'";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
      quoted += {'\\', c};
    } else if (IsControl(c) || (escape_high && byte >= 0x80)) {
      quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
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

struct ParsedRequest {
  std::string_view method, target, version, body;
  std::vector<std::string_view> headers;
};

ParsedRequest Parse(std::string_view request) {
  ParsedRequest parsed;
  std::size_t head_end = request.find("\r\n\r\n");
  std::string_view head = request.substr(0, head_end);
  if (head_end != std::string_view::npos) parsed.body = request.substr(head_end + 4);
  std::size_t line_end = head.find(kCrLf);
  std::string_view line = head.substr(0, line_end);
  // The target may hold spaces; the method and version hold none.
  std::size_t first = line.find(' ');
  std::size_t last = line.rfind(' ');
  if (first != std::string_view::npos && last > first) {
    parsed.method = line.substr(0, first);
    parsed.target = line.substr(first + 1, last - first - 1);
    parsed.version = line.substr(last + 1);
  }
  while (line_end != std::string_view::npos) {
    head.remove_prefix(line_end + kCrLf.size());
    line_end = head.find(kCrLf);
    parsed.headers.push_back(head.substr(0, line_end));
  }
  return parsed;
}

std::string_view HeaderName(std::string_view line) {
  std::size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
}

bool HasHeader(const ParsedRequest& request, std::string_view name) {
  for (std::string_view line : request.headers) {
    if (EqualsIgnoreCase(HeaderName(line), name)) return true;
  }
  return false;
}

}  // namespace

std::string CurlCommand(std::string_view url, std::string_view request) {
  const ParsedRequest parsed = Parse(request);
  const bool has_data = parsed.method == "POST" || !parsed.body.empty();
  const Url split = SplitUrl(url);
  std::string origin = "http://" + split.host;
  if (split.port != kDefaultPort) origin += ":" + std::to_string(split.port);

  std::vector<std::string> arguments;
  if (parsed.version == "HTTP/1.0") arguments.emplace_back("--http1.0");
  if (parsed.method != (has_data ? "POST" : "GET")) {
    arguments.push_back("-X " + ShellQuote(parsed.method));
  }
  if (PlainTarget(parsed.target)) {
    arguments.push_back(ShellQuote(origin + std::string(parsed.target)));
  } else {
    arguments.push_back(ShellQuote(origin + "/"));
    arguments.push_back("--request-target " + ShellQuote(parsed.target));
  }

  // Host always: a given Host line would otherwise go to the top.
  std::vector<std::string_view> cleared = {"Host"};
  for (std::string_view name : {"User-Agent", "Accept"}) {
    if (!HasHeader(parsed, name)) cleared.push_back(name);
  }
  if (has_data) {
    for (std::string_view name : {"Content-Type", "Content-Length"}) {
      if (!HasHeader(parsed, name)) cleared.push_back(name);
    }
    if (parsed.version != "HTTP/1.0" && !HasHeader(parsed, "Expect")) cleared.push_back("Expect");
  }
  for (std::string_view name : cleared) {
    arguments.push_back("-H " + ShellQuote(std::string(name) + ":"));
  }

  for (std::string_view line : parsed.headers) {
    std::string_view name = HeaderName(line);
    if (name.empty() || line.front() == '@') continue;
    // "Name:" with nothing after it tells curl to drop the header; "Name;" sends it empty.
    if (line.substr(name.size() + 1).find_first_not_of(" \t") == std::string_view::npos) {
      arguments.push_back("-H " + ShellQuote(std::string(name) + ";"));
    } else {
      arguments.push_back("-H " + ShellQuote(line));
    }
  }

  if (has_data) {
    // --data-binary would read a file for a body starting with "@"; --data-raw never does.
    const char* option =
        !parsed.body.empty() && parsed.body.front() == '@' ? "--data-raw " : "--data-binary ";
    arguments.push_back(option + ShellQuote(parsed.body));
  }

  std::string command = "curl";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    command += i == 0 ? " " : " \\\n  ";
    command += arguments[i];
  }
  return command;
}

}  // namespace vkprobe::http
