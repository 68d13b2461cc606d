// "Copy as curl": a curl command line that puts a hop's request on the wire again, byte for
// byte, built from the hop's fields.
//
// curl adds Host, User-Agent and Accept of its own (and Content-Type, Content-Length and, over
// HTTP/1.1, Expect for a body), and moves a given Host line to the top. The command clears
// each built-in the request lacks, and clears Host before giving it again, so that every line
// goes out in the request's order. Quoted for bash: text with control bytes, or bytes that are
// not UTF-8, uses the $'...' form with those bytes as \xNN, so that neither the shell, a
// terminal nor the clipboard changes them. A body holding a NUL byte, which no argument can
// carry, or too long for one argument, comes from bash's printf on standard input, every byte
// it needs written in octal.
//
// A hop whose bytes curl cannot send leaves the hop without a command: a NUL byte outside the
// body, or a header line curl would change: one without ":" or starting with "@" (curl would
// drop the first and read a file for the second), or one not written as "Name: value" or, for
// an empty value, "Name:".
#pragma once

#include <optional>
#include <string>

#include "http/journal.h"

namespace vkprobe::http {

// Why `hop` has no command: it sent no request, or curl cannot send its bytes as they stand;
// nothing when it has one.
std::optional<std::string> WhyNoCurlCommand(const Hop& hop);

// The command; throws vkprobe::Error with WhyNoCurlCommand's text when there is none.
std::string CurlCommand(const Hop& hop);

}  // namespace vkprobe::http
