// What an XML parser of its own (expat) reads from a document, as a list of lines: each tag
// with its attributes decoded, each comment and processing instruction, and the text between
// them merged and decoded, a run of whitespace alone between two pieces of markup left out,
// as the XML view may change it. Nothing when expat refuses the document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::optional<std::vector<std::string>> ExpatEvents(std::string_view document);
