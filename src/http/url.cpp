/*
 * Cuts a URL into parts from the outside in and joins them again. SplitUrl removes the fragment,
 * the query and then the scheme and authority, and leaves the path to SplitPath. ResolveLocation
 * splits the location the same way and takes an empty scheme as the sign of a relative reference.
 */
#include "http/url.h"

#include <cstdint>

#include "http/ascii.h"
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
  if (port != DefaultPort(scheme)) text += ":" + std::to_string(port);
  return text + Target();
}

bool Url::SameOrigin(const Url& other) const {
  return scheme == other.scheme && EqualsIgnoreCase(host, other.host) && port == other.port;
}

Url SplitUrl(std::string_view text) {
  Url url;
  // Done before the query is sought, so that a "?" inside the fragment starts none.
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
  std::size_t colon = authority.rfind(':');
  url.host = authority.substr(0, colon);
  url.port = colon == std::string_view::npos || colon + 1 == authority.size()
                 ? DefaultPort(url.scheme)
                 : ParsePort(authority.substr(colon + 1));
  SplitPath(slash == std::string_view::npos ? "/" : text.substr(slash), url);
  return url;
}

Url ResolveLocation(const Url& base, std::string_view location) {
  Url relative = SplitUrl(location);
  if (!relative.scheme.empty()) return relative;
  Url url = base;
  url.query = relative.query;
  if (relative.directory.starts_with('/')) {
    url.directory = relative.directory;
  } else {
    // With the base directory "/a/", the location "c/d" gives "/a/c/" and the document "d".
    url.directory += relative.directory;
  }
  url.document = relative.document;
  return url;
}

}  // namespace vkprobe::http
