/*
 * Runs expat over a whole document and flattens its callbacks into lines that tests can compare.
 * Character data gathers in a Reading on the caller's stack, which expat passes to each handler; a
 * tag, comment or processing instruction first closes the gathered text, then adds its own line.
 */
#include "expat_events.h"

#include <expat.h>

namespace {

struct Reading {
  std::vector<std::string> events;
  std::string text;      // the text since the last piece of markup, decoded
  bool in_text = false;  // a CDATA section is part of it
};

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Flushes the pending text before the event, which keeps lines in document order. An element a
// holding "x &amp; y" gives "start a", "text x & y", "end a".
void Markup(void* data, std::string event) {
  auto& reading = *static_cast<Reading*>(data);
  if (reading.in_text || !IsBlank(reading.text)) reading.events.push_back("text " + reading.text);
  reading.text.clear();
  reading.in_text = false;
  reading.events.push_back(std::move(event));
}

}  // namespace

std::optional<std::vector<std::string>> ExpatEvents(std::string_view document) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  Reading reading;
  XML_SetUserData(parser, &reading);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        std::string event = std::string("start ") + name;
        // Names and values alternate up to a null, so x='1' on b gives "start b x=[1]".
        for (int i = 0; attributes[i] != nullptr; i += 2) {
          event += std::string(" ") + attributes[i] + "=[" + attributes[i + 1] + "]";
        }
        Markup(data, event);
      },
      [](void* data, const XML_Char* name) { Markup(data, std::string("end ") + name); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    // The text has no terminator, and expat may deliver one run in several calls, hence the length
    // and the append.
    static_cast<Reading*>(data)->text.append(text, static_cast<std::size_t>(length));
  });
  XML_SetCdataSectionHandler(
      parser,
      [](void* data) {
        auto& reading = *static_cast<Reading*>(data);
        reading.text += "<cdata>";
        reading.in_text = true;
      },
      [](void* data) { static_cast<Reading*>(data)->text += "</cdata>"; });
  XML_SetCommentHandler(parser, [](void* data, const XML_Char* text) {
    Markup(data, std::string("comment ") + text);
  });
  XML_SetProcessingInstructionHandler(parser,
                                      [](void* data, const XML_Char* target, const XML_Char* text) {
                                        Markup(data, std::string("pi ") + target + " " + text);
                                      });
  // XML_TRUE marks the input as complete, which makes an element left open an error.
  const bool parsed = XML_Parse(parser, document.data(), static_cast<int>(document.size()),
                                XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!parsed) return std::nullopt;
  return reading.events;
}
