// The lines and the vkprobe-call command the exchange window makes of a signed call, on random
// lines full of what a shell or a terminal would change: bash, the real consumer, must read
// back every line exactly, and read the command as it reads a reference quoted by bash's own
// rule for $'\xHH', byte by byte.
#include "exchange/call_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>

#include "error.h"
#include "run_process.h"

namespace vkprobe::exchange {
namespace {

constexpr char kSecret[] = "Hq4Tz8Mn2W";

// Each byte as $'\xHH', which bash reads as that byte; '' stands for the empty word.
std::string ReferenceQuoted(std::string_view word) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "''";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    quoted += {'$', '\'', '\\', 'x', kHex[byte >> 4], kHex[byte & 15], '\''};
  }
  return quoted;
}

// Pieces that a shell, a terminal or the clipboard would read as something else.
std::string RandomLine(std::mt19937& random) {
  static const std::vector<std::string> kPieces = {
      "a", "Z", "9", "=",    "&",    "method=",  "'",  "\"",   "\\",       "$",    "$(id)", "`",
      "!", "*", "?", ";",    "|",    "<",        ">",  "(",    ")",        "{",    "}",     "[",
      "]", "#", "~", " ",    "\t",   "\n",       "\r", "\x01", "\x1b[31m", "\x7f", "%",     "я",
      "ё", "€", "😀", "\xff", "\xc3", "\xe2\x82", "-",  "--",   "--sid"};
  std::string line;
  const int length = std::uniform_int_distribution(0, 12)(random);
  for (int i = 0; i < length; ++i) {
    line += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
  }
  return line;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(CallLinesTest, OwnLinesAreTheUsersLinesLessWhatTheSendStepAdds) {
  std::mt19937 random(20270101);
  for (int i = 0; i < 200; ++i) {
    std::vector<std::string> user_lines;
    for (int n = std::uniform_int_distribution(0, 5)(random); n > 0; --n) {
      user_lines.push_back(RandomLine(random));
    }
    // A line of these names is the send step's, which the user is told to leave out.
    std::erase_if(user_lines, [](const std::string& line) {
      const std::string name = line.substr(0, line.find('='));
      return name == "api_id" || name == "sid" || name == "sig";
    });
    const request::Signature signature =
        request::SignCall("5f3e", "77", user_lines, "270415", kSecret);
    EXPECT_EQ(Sorted(OwnLines(signature)), Sorted(user_lines)) << i;
  }
}

// One bash reads every case twice, as copied and as the reference quotes it, and prints each
// argument list as its count and arguments, each ended by NUL.
TEST(CallLinesTest, BashReadsTheCommandAsTheReferenceAndGetsEveryLineBack) {
  std::mt19937 random(7);
  std::string script = "vkprobe-call() { printf '%s\\0' $# \"$@\"; }\n";
  std::vector<std::vector<std::string>> expected;
  for (int i = 0; i < 300; ++i) {
    std::vector<std::string> user_lines;
    for (int n = std::uniform_int_distribution(0, 4)(random); n > 0; --n) {
      user_lines.push_back(RandomLine(random));
    }
    const std::string session = i % 2 ? "0a9f" : "";
    const std::string user_id = i % 3 ? "48213907" : "";
    const request::Signature signature =
        request::SignCall(session, user_id, user_lines, "270415", kSecret);
    const std::string command = VkprobeCallCommand(signature);
    // One line the clipboard and a terminal keep as it is, without the secret.
    EXPECT_TRUE(std::none_of(command.begin(), command.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    })) << command;
    EXPECT_EQ(command.find(kSecret), std::string::npos);
    std::vector<std::string> args = {"--sid", session, "--uid", user_id, "--"};
    for (const std::string& line : OwnLines(signature)) args.push_back(line);
    std::string reference = "vkprobe-call";
    for (const std::string& arg : args) reference += ' ' + ReferenceQuoted(arg);
    script += command + '\n' + reference + '\n';
    expected.push_back(args);
    expected.push_back(args);
  }
  const test::ProcessResult bash =
      test::RunProcess({"bash", "--norc", "--noprofile"}, {{"PATH", "/usr/bin:/bin"}}, script);
  ASSERT_EQ(bash.status, 0) << bash.err;
  EXPECT_EQ(bash.err, "");

  std::vector<std::string> words;
  for (std::size_t start = 0; start < bash.out.size();) {
    const std::size_t end = bash.out.find('\0', start);
    ASSERT_NE(end, std::string::npos);
    words.push_back(bash.out.substr(start, end - start));
    start = end + 1;
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_LT(at, words.size());
    const std::size_t count = std::stoul(words[at++]);
    ASSERT_LE(at + count, words.size());
    EXPECT_EQ(std::vector<std::string>(words.begin() + at, words.begin() + at + count),
              expected[i]);
    at += count;
  }
  EXPECT_EQ(at, words.size());
}

TEST(CallLinesTest, ALineWithANulByteHasNoCommand) {
  const request::Signature signature =
      request::SignCall("", "", {std::string("a\0b", 3)}, "270415", kSecret);
  const char kWhy[] = "No vkprobe-call command: a NUL byte in a line, which no argument can carry";
  EXPECT_EQ(WhyNoVkprobeCallCommand(signature), kWhy);
  try {
    VkprobeCallCommand(signature);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), kWhy);
  }
}

}  // namespace
}  // namespace vkprobe::exchange
