// What the hop view shows of one hop besides its request bytes, as text: the form fields
// decoded, the answer head and body, the cookies sent and set with their attributes, the timing
// line, and bytes to hand out exactly.
// All of it read from the hop record's fields, through the client's own decoders.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <string_view>
#include <vector>

#include "http/journal.h"

namespace vkprobe::exchange {

// The bytes as text to hand out, exactly where they are UTF-8: line breaks and control
// characters stay as they are, where TextEscapingControls shows them; each byte of an
// ill-formed part as "\xNN", as the views show it.
QString TextKeepingControls(std::string_view bytes);

// A span in milliseconds to a tenth, with the Russian decimal comma: "12,3".
QString MillisecondsText(std::chrono::microseconds span);

// Name and value of each form line as sent, in order, decoded by the form decoder.
std::vector<QStringList> FormRows(const http::Hop& hop);

enum CookieColumn {
  kCookieName,
  kCookieValue,
  kCookieDomain,
  kCookiePath,
  kCookieExpires,
  kCookieSameSite,
  kCookieFlags,
  kCookieColumnCount
};
QStringList CookieColumnTitles();
// The cookies of the request's Cookie lines, in order; only their names and values are known.
std::vector<QStringList> SentCookieRows(const http::Hop& hop);
// The cookies the answer's Set-Cookie and Set-Cookie2 headers set, interim blocks' too, in
// order, with their attributes.
std::vector<QStringList> SetCookieRows(const http::Hop& hop);

// The answer head as received, block by block, and the message the hop failed with.
QString AnswerHeadShown(const http::Hop& hop);
// The body through its view (see BodyAsText), or as received; a body the journal cut says so
// after its last byte.
std::string BodyShown(const http::Hop& hop, bool as_received);

// Connect, send, wait for the first byte, download and the whole, in milliseconds; a hop on a
// connection kept from before says so in place of a connect time, and a step the hop never
// reached reads "—".
QString TimingText(const http::Hop& hop);

}  // namespace vkprobe::exchange
