#include "answer.h"

#include <cstdint>

#include "text/bytes.h"
#include "text/utf8.h"

namespace vkprobe::sandbox {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 character at `at`, or 0.
std::size_t CharLength(const std::string& text, std::size_t at) {
  std::size_t end = at;
  const char32_t c = text::DecodeUtf8(text, end);
  // U+FFFE and U+FFFF are no characters of XML's.
  return c == text::kIllFormed || c == 0xFFFE || c == 0xFFFF ? 0 : end - at;
}

// Each character through `put`, each byte that is none as U+FFFD.
template <typename Put>
void EachChar(const std::string& text, Put&& put) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharLength(text, i);
    if (length == 0) {
      put(std::string_view(kReplacement));
      ++i;
    } else {
      put(std::string_view(text).substr(i, length));
      i += length;
    }
  }
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  EachChar(text, [&](std::string_view c) {
    const auto byte = static_cast<std::uint8_t>(c[0]);
    if (c == "\"" || c == "\\") {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      text::AppendHexByte(out, byte, text::HexCase::kLower);
    } else {
      out += c;
    }
  });
  return out + "\"";
}

std::string XmlText(const std::string& text) {
  std::string out;
  EachChar(text, [&](std::string_view c) {
    const auto byte = static_cast<std::uint8_t>(c[0]);
    if (c == "<") {
      out += "&lt;";
    } else if (c == ">") {
      out += "&gt;";
    } else if (c == "&") {
      out += "&amp;";
    } else if (byte < 0x20 && c != "\t" && c != "\n" && c != "\r") {
      out += kReplacement;
    } else {
      out += c;
    }
  });
  return out;
}

void WriteJson(const Value& value, std::string& out) {
  switch (value.kind) {
    case Value::Kind::kNumber:
      out += value.scalar;
      return;
    case Value::Kind::kString:
      out += JsonString(value.scalar);
      return;
    case Value::Kind::kObject:
    case Value::Kind::kList: {
      const bool object = value.kind == Value::Kind::kObject;
      out += object ? '{' : '[';
      bool first = true;
      for (const Value& item : value.items) {
        if (!first) out += ',';
        first = false;
        if (object) out += JsonString(item.name) + ":";
        WriteJson(item, out);
      }
      out += object ? '}' : ']';
      return;
    }
  }
}

// One element per line, each level one space further in, as the service lays it out.
void WriteXml(const std::string& tag, const Value& value, std::size_t depth, std::string& out) {
  const std::string indent(depth, ' ');
  out += indent + "<" + tag;
  if (value.kind == Value::Kind::kList) out += " list=\"true\"";
  out += ">";
  if (value.kind == Value::Kind::kNumber || value.kind == Value::Kind::kString) {
    out += XmlText(value.scalar);
  } else {
    out += "\n";
    for (const Value& item : value.items) WriteXml(item.name, item, depth + 1, out);
    out += indent;
  }
  out += "</" + tag + ">\n";
}

}  // namespace

Value Number(std::string digits) { return {Value::Kind::kNumber, std::move(digits), "", {}}; }

Value String(std::string text) { return {Value::Kind::kString, std::move(text), "", {}}; }

Value Object(const std::vector<std::pair<std::string, Value>>& members) {
  Value object{Value::Kind::kObject, "", "", {}};
  for (const auto& [name, member] : members) {
    object.items.push_back(member);
    object.items.back().name = name;
  }
  return object;
}

Value List(const std::string& tag, std::vector<Value> elements) {
  Value list{Value::Kind::kList, "", "", std::move(elements)};
  for (Value& element : list.items) element.name = tag;
  return list;
}

std::string Written(const Wire& wire, const std::string& root, const Value& value) {
  if (wire.format == Format::kXml) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    WriteXml(root, value, 0, out);
    return out;
  }
  std::string json = "{";
  json += JsonString(root);
  json += ':';
  WriteJson(value, json);
  json += "}";
  if (wire.format == Format::kJsonp) return wire.callback + "(" + json + ");";
  return json;
}

const char* ContentType(Format format) {
  switch (format) {
    case Format::kXml:
      return "text/xml; charset=utf-8";
    case Format::kJson:
      return "application/json; charset=utf-8";
    case Format::kJsonp:
      return "application/javascript; charset=utf-8";
  }
  return "";
}

}  // namespace vkprobe::sandbox
