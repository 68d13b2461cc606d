// "Copy as curl": a curl command line that puts the same request on the wire, byte for byte.
//
// curl adds Host, User-Agent and Accept of its own (and Content-Type, Content-Length and, over
// HTTP/1.1, Expect for a body), and moves a given Host line to the top. The command clears
// each built-in the request lacks, and clears Host before giving it again, so that every line
// goes out in the request's order. Quoted for a POSIX shell; text with control bytes, or
// bytes that are not UTF-8, uses bash's $'...' form with those bytes as \xNN, so that neither
// the shell, a terminal nor the clipboard changes them.
//
// What curl cannot send is left out or approximated: a header line without ":" or starting
// with "@" (curl would drop the first and read a file for the second) is left out, a value of
// only spaces goes as an empty one, and a NUL byte ends its argument.
#pragma once

#include <string>
#include <string_view>

namespace vkprobe::http {

// `request` is the exact bytes of one request (request line, header block, body) as sent to
// the host and port of `url`.
std::string CurlCommand(std::string_view url, std::string_view request);

}  // namespace vkprobe::http
