// Form lines, one per input line, encoded into a form body. Each line keeps its name, and its
// encoded value holds no byte that would break the field: no space or control byte, no byte
// above 0x80, no "&", "+" or "#"; decoded as a server reads it, it is the value as given.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "http/form_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  while (!input.empty()) {
    std::string_view line = input.substr(0, input.find('\n'));
    lines.emplace_back(line);
    input.remove_prefix(line.size() == input.size() ? line.size() : line.size() + 1);
  }
  std::vector<std::string> originals = lines;
  vkprobe::http::EncodeForm(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::size_t equals = originals[i].find('=');
    if (equals == std::string::npos) continue;
    if (lines[i].compare(0, equals + 1, originals[i], 0, equals + 1) != 0) std::abort();
    for (char c : std::string_view(lines[i]).substr(equals + 1)) {
      auto byte = static_cast<unsigned char>(c);
      if (byte <= 0x20 || byte > 0x80 || c == '&' || c == '+' || c == '#') std::abort();
    }
    const std::string encoded_value = lines[i].substr(equals + 1);
    if (vkprobe::http::DecodeFormLine("v=" + encoded_value).value !=
        std::string_view(originals[i]).substr(equals + 1)) {
      std::abort();
    }
  }
  return 0;
}
