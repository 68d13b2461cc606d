// vkprobe-call's command line: what to send, where the session comes from, what to show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http/har.h"
#include "request/session_mask.h"

namespace vkprobe::cli {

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
  std::optional<std::string> har_file;  // --har: where the call's HAR log goes
  // What the log masks: the session, unless --har-with-session.
  std::optional<http::HarMask> har_mask = request::kSessionMask;
  // Error 14 answered: the captcha's id and the text read off its image, sent as two more
  // lines; where to save the image when the answer asks for one.
  std::optional<std::string> captcha_sid, captcha_key, captcha_image;
  bool help = false;
  bool version = false;
};

// Throws vkprobe::Error naming the option for an unknown option, a missing value or options
// that exclude each other.
Options ParseOptions(const std::vector<std::string>& args);

// The command that repeats the call `args` asked for with a captcha's answer: each argument
// shell-quoted where it needs it, earlier --captcha-sid and --captcha-key left out, ending in
// "--captcha-sid SID --captcha-key TEXT".
std::string CaptchaRepeatCommand(const std::vector<std::string>& args, const std::string& sid);

// The texts --help and --version print.
std::string UsageText();
std::string VersionText();

}  // namespace vkprobe::cli
