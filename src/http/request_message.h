// The request line and header block of one request, in the client's fixed order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/answer_reader.h"  // Header

namespace vkprobe::http {

inline constexpr std::string_view kAccept = "text/html, */*";
inline constexpr std::string_view kAcceptEncoding = "identity";
inline constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; rv:17.0) Gecko/20100101 Firefox/17.0";

struct RequestHead {
  std::string_view method;
  std::string target;
  std::string_view version;
  std::string_view connection;    // "" leaves the Connection header out
  std::string_view content_type;  // "" leaves the Content-Type header out
  std::optional<std::size_t> content_length;
  const std::vector<std::string>* custom_lines = nullptr;
  bool drop_custom_cookie = false;  // leave the caller's Cookie lines out
  std::string host;
  std::optional<std::string> stored_cookies;  // the cookie store's line value
};

// Connection, Content-Type, Content-Length, the caller's lines, then Host, Accept,
// Accept-Encoding and User-Agent, each of the last four in place of the caller's line of the
// same name when there is one. The store's Cookie line takes the place of the caller's first
// Cookie line, or comes last. Ends with the empty line. `headers` gets the header lines
// written, in order: each line's name before its first ":" and its value after it, the spaces
// that lead the value left out.
std::string BuildRequestHead(const RequestHead& request, std::vector<Header>& headers);

}  // namespace vkprobe::http
