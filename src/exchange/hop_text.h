// What the exchange window shows of one hop, as text: bytes as they came (ill-formed UTF-8
// and control characters visible as "\xNN"), an answer body that is XML, JSON or JSONP
// re-indented with its pieces as written, and the answer head block by block.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "http/journal.h"
#include "request/sign.h"

namespace vkprobe::exchange {

// The bytes as the views show them: each byte of an ill-formed part of the UTF-8, and each
// control character but line breaks and tab, as "\xNN"; a line break (CR LF or LF) is LF. As
// 8-bit text, for the views that take it (a body of a mebibyte is never converted back and
// forth), and as a QString.
std::string TextEscapingControls(std::string_view bytes);
QString BytesAsText(std::string_view bytes);

// The hop's body through the core's view its Content-Type and content choose, then as
// TextEscapingControls; an answer of 200 that is the service's error object under a line with
// its code and what to do.
std::string BodyAsText(const http::Hop& hop);

// Every answer block of `hop`, interim ones first: its status line and header lines, then an
// empty line.
QString AnswerHeadText(const http::Hop& hop);

// What part `part` of the digest input of `signature` is: "user_id", "строка N" or "секрет".
std::string DigestPartName(const request::Signature& signature, std::size_t part);

}  // namespace vkprobe::exchange
