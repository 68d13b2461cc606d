// Reading an INI text in the form QSettings writes it: the keys of its root group, which is
// what comes before the first group and every group named [General] (in any letter case).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace vkprobe::settings {

// Key to value, the last of a repeated key winning; keys of other groups and lines without "="
// are left out. A value is unquoted and unescaped as QSettings does it: "..." keeps spaces,
// commas and ";" inside; the escapes \a \b \f \n \r \t \v \' \" \\ \? \x<hex> and \<octal>
// stand for their characters (a UTF-16 code unit each); another escaped character is
// dropped with its backslash; an unquoted ";" starts a comment; unquoted spaces around the
// value and around its commas go; a leading "@@" stands for "@". A list value (unquoted commas)
// comes back as one text, its items joined by ",". Bytes are UTF-8; a byte-order mark is skipped.
std::map<std::string, std::string> ReadRootGroup(std::string_view ini_text);

}  // namespace vkprobe::settings
