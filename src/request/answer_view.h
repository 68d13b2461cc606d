// Which exact view shows an answer: the XML view, the JSON view, or the JSON view inside a
// JSONP call, chosen by the answer's Content-Type and, where that says nothing of them, by its
// first bytes. Every view of an answer (the exchange window's body tab, vkprobe-call --pretty)
// shows it through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http/journal.h"
#include "note_language.h"

namespace vkprobe::request {

// A JSONP answer: `callee(` then JSON then `)`, an optional ";" and whitespace around.
struct JsonpCall {
  std::string_view head;  // the answer up to and including "("
  std::string_view json;  // between the parentheses
  std::string_view tail;  // from ")" on
};

// The function name JSONP calls: [A-Za-z_$][A-Za-z0-9_$.]*.
bool IsCallbackName(std::string_view name);

std::optional<JsonpCall> SplitJsonp(std::string_view answer);

// The view an answer's Content-Type or its first bytes choose; kOther for none of ours.
enum class Format { kJson, kJsonp, kXml, kOther };
Format FormatOf(std::string_view answer, std::string_view content_type);

// The Content-Type of the hop's final answer; empty when it has none.
std::string_view ContentTypeOf(const http::Hop& hop);

// The answer through the view its Content-Type or its first bytes choose; an answer that is
// none of them (an HTML page, plain text) as received. A JSONP answer is its head, the JSON
// inside indented, and its tail.
std::string AnswerView(std::string_view answer, std::string_view content_type,
                       NoteLanguage language = NoteLanguage::kRussian);

}  // namespace vkprobe::request
