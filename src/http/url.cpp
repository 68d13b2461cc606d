#include "http/url.h"

#include <cstdint>

#include "error.h"
#include "http/ascii.h"
#include "text/bytes.h"
#include "text/number.h"

namespace vkprobe::http {

namespace {

constexpr int kNoPort = 0;
constexpr std::uint64_t kMaxPort = 65535;

int DefaultPort(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return kNoPort;
}

// A port from 1 to kMaxPort; kNoPort otherwise.
int ParsePort(std::string_view text) {
  std::uint64_t port = 0;
  // Text left over after the number refuses it too, so "80a" gives kNoPort.
  if (text::ReadDecimal(text, port, kMaxPort) != text::NumberRead::kOk || !text.empty()) {
    return kNoPort;
  }
  return static_cast<int>(port);
}

void SplitPath(std::string_view path, Url& url) {
  std::size_t slash = path.rfind('/');
  // "/a/b" is cut at 3 into "/a/" and "b"; without a slash the whole path is the document.
  std::size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
  url.directory = path.substr(0, cut);
  url.document = path.substr(cut);
}

}  // namespace

std::string Url::HostHeader() const {
  return port == 80 ? host : host + ":" + std::to_string(port);
}

std::string Url::Text() const {
  std::string text = scheme + "://" + host;
  if (port != DefaultPort(scheme)) text.append(":").append(std::to_string(port));
  return text.append(Target());
}

bool Url::SameOrigin(const Url& other) const {
  return scheme == other.scheme && EqualsIgnoreCase(host, other.host) && port == other.port;
}

Url SplitUrl(std::string_view text) {
  Url url;
  const std::string_view whole = text;
  text = text.substr(0, text.find('#'));
  std::size_t question = text.find('?');
  if (question != std::string_view::npos) {
    url.query = text.substr(question);
    text = text.substr(0, question);
  }
  std::size_t separator = text.find("://");
  if (separator == std::string_view::npos ||
      text.substr(0, separator).find('/') != std::string_view::npos) {
    SplitPath(text, url);
    return url;
  }
  url.scheme = AsciiLower(text.substr(0, separator));
  text.remove_prefix(separator + 3);
  std::size_t slash = text.find('/');
  std::string_view authority = text.substr(0, slash);
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    // Named without the user-info: it may hold a password.
    const std::size_t start = separator + 3;
    throw Error("Invalid URL: " + std::string(whole.substr(0, start)) +
                std::string(whole.substr(start + at + 1)));
  }
  std::size_t colon = authority.rfind(':');
  url.host = authority.substr(0, colon);
  if (colon == std::string_view::npos || colon + 1 == authority.size()) {
    url.port = DefaultPort(url.scheme);
  } else if ((url.port = ParsePort(authority.substr(colon + 1))) == kNoPort) {
    throw Error("Invalid URL: " + std::string(whole));
  }
  SplitPath(slash == std::string_view::npos ? "/" : text.substr(slash), url);
  return url;
}

Url ResolveLocation(const Url& base, std::string_view location) {
  std::string encoded;
  for (char c : location) {
    const auto byte = static_cast<unsigned char>(c);
    if (text::IsControlByte(c)) throw Error("Invalid redirect location.");
    if (byte == ' ' || byte >= 0x80) {
      encoded += '%';
      text::AppendHexByte(encoded, byte);
    } else {
      encoded += c;
    }
  }
  // "//host/path" names a host and keeps only the scheme.
  if (encoded.starts_with("//")) return SplitUrl(base.scheme + ":" + encoded);
  Url relative = SplitUrl(encoded);
  if (!relative.scheme.empty()) return relative;
  Url url = base;
  url.query = relative.query;
  if (relative.directory.starts_with('/')) {
    url.directory = relative.directory;
  } else {
    url.directory += relative.directory;
  }
  url.document = relative.document;
  return url;
}

}  // namespace vkprobe::http
