// An answer of /api.php in the format the call asks for: XML unless format=JSON (name and
// value compared ignoring case), JSON wrapped in a call of `callback` (JSONP) when the call
// names one. The same value written either way, as the service writes it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vkprobe::sandbox {

// A number (its digits as they go out), a string, an object (members in order) or a list;
// each item of an object or a list carries its name, a member's or the tag of a list's
// element in XML.
struct Value {
  enum class Kind { kNumber, kString, kObject, kList };
  Kind kind = Kind::kString;
  std::string scalar;
  std::string name;
  std::vector<Value> items;
};

Value Number(std::string digits);
Value String(std::string text);
Value Object(const std::vector<std::pair<std::string, Value>>& members);
Value List(const std::string& tag, std::vector<Value> elements);

enum class Format { kXml, kJson, kJsonp };

struct Wire {
  Format format = Format::kXml;
  std::string callback;  // for kJsonp
};

// {"<root>":value} in JSON, <root>value</root> in XML. Text that is not well-formed UTF-8 or
// holds bytes XML forbids goes out with U+FFFD in their place.
std::string Written(const Wire& wire, const std::string& root, const Value& value);

// The Content-Type that goes with the format.
const char* ContentType(Format format);

}  // namespace vkprobe::sandbox
