#include "answer_shapes.h"

namespace vkprobe::bench {

std::string AnswerOfShape(const std::string& shape, std::size_t size) {
  if (shape == "letter") return std::string(size, 'a');
  if (shape == "lf") return std::string(size, '\n');
  if (shape == "ff") return std::string(size, '\xFF');
  if (shape == "controls") return std::string(size, '\x01');
  std::string text;
  text.reserve(size + 32);
  if (shape == "crlf-lines") {
    while (text.size() + 8 <= size) text += "abcdef\r\n";
    text.resize(size, 'x');
    return text;
  }
  if (shape == "line-separators") {
    while (text.size() + 3 <= size) text += "\u2028";
    text.resize(size, 'x');
    return text;
  }
  if (shape == "long-words") {
    while (text.size() < size) text += std::string(1000, 'w') + ' ';
    text.resize(size);
    return text;
  }
  if (shape == "words") {
    unsigned seed = 1;
    while (text.size() < size) {
      seed = seed * 1103515245 + 12345;
      text.append(1 + (seed >> 16) % 12, static_cast<char>('a' + (seed >> 8) % 26));
      text += ' ';
    }
    text.resize(size);
    return text;
  }
  if (shape == "json-string") {
    text = "{\"response\":\"";
    while (text.size() + 2 < size) text += static_cast<char>('a' + text.size() % 26);
    return text + "\"}";
  }
  if (shape == "zeros") {
    text += '[';
    while (text.size() + 4 <= size) text += "0,";
    return text + "0]";
  }
  if (shape == "nested") {
    const std::string block = std::string(499, '[') + std::string(499, ']');
    text += '[';
    for (int i = 0; i < 1048; ++i) {
      if (i > 0) text += ',';
      text += block;
    }
    return text + "]";
  }
  const char* separator = shape == "json" ? "," : ", ";
  text += "{\"response\":[";
  for (long n = 1; text.size() + 2 < size; ++n) {
    if (n > 1) text += separator;
    text += std::to_string(n * 7919 % 1000003);
  }
  text.resize(size - 2, '1');
  return text + "]}";
}

}  // namespace vkprobe::bench
