// vkprobe-call's command line: what to send, where the session comes from, what to show.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vkprobe::call {

// A parameter line as given, or a file ("-": standard input) to read lines from, in order.
struct LineSource {
  bool from_file = false;
  std::string text;
};

struct Options {
  std::vector<LineSource> sources;
  std::optional<std::string> sid, uid;
  std::optional<std::string> check_sig;  // the captured body's file ("-": standard input)
  bool pretty = false;
  bool verbose = false;
  bool dry_run = false;
  bool curl = false;
  bool help = false;
};

// Throws vkprobe::Error naming the option for an unknown option, a missing value or options
// that exclude each other.
Options ParseOptions(const std::vector<std::string>& args);

// The text --help prints.
std::string UsageText();

// A parameter file's lines: split at LF, CR LF or CR, as a text list loads them, so that a
// final line break adds no empty line.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace vkprobe::call
