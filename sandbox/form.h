// Reading what a client sends: form bodies and Cookie header lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vkprobe::sandbox {

// The fields of an application/x-www-form-urlencoded body, each decoded ("+" is a space,
// "%XX" a byte) into one "name=value" line, in the order sent; empty fields are skipped.
std::vector<std::string> DecodeForm(std::string_view body);

// The text before a line's first "=" (the whole line when it has none).
std::string_view LineName(std::string_view line);

// The value of the first line named `name`; nothing when no line has that name.
std::optional<std::string> FieldValue(const std::vector<std::string>& lines, std::string_view name);

// The value of the cookie `name` in a Cookie header ("a=1; b=2" or "a=1;b=2").
std::optional<std::string> CookieValue(std::string_view header, std::string_view name);

}  // namespace vkprobe::sandbox
