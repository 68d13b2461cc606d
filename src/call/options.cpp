#include "call/options.h"

#include <string_view>

#include "error.h"

namespace vkprobe::cli {

namespace {

// An argument that starts with "-": "--name=value" is split at its first "="; any other is
// all name, and an option that takes a value then takes the next argument.
struct OptionArg {
  std::string name;
  std::optional<std::string> value;
};

OptionArg SplitOption(const std::string& arg) {
  const std::size_t equals = arg.find('=');
  if (!arg.starts_with("--") || equals == std::string::npos) return {arg, std::nullopt};
  return {arg.substr(0, equals), arg.substr(equals + 1)};
}

// Where the value of an option that takes one goes (--params, which adds a source, aside);
// null for any other name.
std::optional<std::string>* ValueSlot(Options& options, const std::string& name) {
  if (name == "--har") return &options.har_file;
  if (name == "--check-sig") return &options.check_sig;
  if (name == "--captcha-sid") return &options.captcha_sid;
  if (name == "--captcha-key") return &options.captcha_key;
  if (name == "--captcha-image") return &options.captcha_image;
  if (name == "--sid") return &options.sid;
  if (name == "--uid") return &options.uid;
  return nullptr;
}

// The flag an option without a value sets; null for an unknown option.
bool* FlagSlot(Options& options, bool& har_with_session, const std::string& name) {
  return name == "--pretty"                    ? &options.pretty
         : name == "-v" || name == "--verbose" ? &options.verbose
         : name == "--dry-run"                 ? &options.dry_run
         : name == "--curl"                    ? &options.curl
         : name == "--har-with-session"        ? &har_with_session
         : name == "-h" || name == "--help"    ? &options.help
         : name == "--version"                 ? &options.version
                                               : nullptr;
}

// Takes the option args[i] into `options`, with its value when it has one; returns the index
// of the last argument it used, the value's when that came as the next argument.
std::size_t TakeOption(const std::vector<std::string>& args, std::size_t i, Options& options,
                       bool& har_with_session) {
  const OptionArg option = SplitOption(args[i]);
  auto value = [&]() -> std::string {
    if (option.value) return *option.value;
    if (i + 1 == args.size()) throw Error("option " + option.name + " needs a value");
    return args[++i];
  };
  if (option.name == "--params") {
    options.sources.push_back({true, value()});
  } else if (std::optional<std::string>* slot = ValueSlot(options, option.name)) {
    *slot = value();
  } else {
    bool* flag = FlagSlot(options, har_with_session, option.name);
    if (!flag) throw Error("unknown option " + option.name + "; see vkprobe-call --help");
    if (option.value) throw Error("option " + option.name + " takes no value");
    *flag = true;
  }
  return i;
}

// The options that exclude or need each other, in this order.
void CheckTogether(const Options& options, bool har_with_session) {
  if (options.dry_run && options.curl) {
    throw Error("--curl prints the request that was sent, and --dry-run sends none");
  }
  if (options.dry_run && options.har_file) {
    throw Error("--har writes the exchange that was sent, and --dry-run sends none");
  }
  if (har_with_session && !options.har_file) throw Error("--har-with-session needs --har FILE");
  if (options.check_sig &&
      (!options.sources.empty() || options.dry_run || options.curl || options.har_file)) {
    throw Error(
        "--check-sig checks a captured body and sends nothing: it takes no LINE, "
        "--params, --dry-run, --curl or --har");
  }
  if (options.captcha_sid.has_value() != options.captcha_key.has_value()) {
    throw Error("--captcha-sid and --captcha-key go together");
  }
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  bool lines_only = false;
  bool har_with_session = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (lines_only || arg.empty() || arg.front() != '-') {
      options.sources.push_back({false, arg});
    } else if (arg == "--") {
      lines_only = true;
    } else {
      i = TakeOption(args, i, options, har_with_session);
    }
  }
  CheckTogether(options, har_with_session);
  if (har_with_session) options.har_mask.reset();
  return options;
}

namespace {

// Single quotes, each quote inside as '\'', unless every byte is one a shell reads as it is.
std::string ShellQuoted(const std::string& arg) {
  const bool plain = !arg.empty() && arg.find_first_not_of(
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                         "0123456789_./=:,@%+-") == std::string::npos;
  if (plain) return arg;
  std::string quoted = "'";
  for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string CaptchaRepeatCommand(const std::vector<std::string>& args, const std::string& sid) {
  std::string command = "vkprobe-call";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      for (; i < args.size(); ++i) command += ' ' + ShellQuoted(args[i]);
      break;
    }
    if (arg == "--captcha-sid" || arg == "--captcha-key") {
      ++i;
      continue;
    }
    if (arg.starts_with("--captcha-sid=") || arg.starts_with("--captcha-key=")) continue;
    command += ' ' + ShellQuoted(arg);
  }
  return command + " --captcha-sid " + ShellQuoted(sid) + " --captcha-key TEXT";
}

std::string UsageText() {
  return R"(Usage: vkprobe-call [options] [LINE ...]
Sends one signed call of the VKontakte desktop-application API, as vkprobe's send button
does, and prints the answer. Each LINE is a parameter line such as method=getProfiles,
taken as it stands.

  --params FILE  read more lines from FILE, one per line ("-": standard input)
  --sid SID      the session id (default: $VKPROBE_SID, else empty)
  --uid UID      the user id (default: $VKPROBE_UID, else empty)
  --pretty       indent an XML, JSON or JSONP answer (the default when standard output
                 is a terminal)
  -v, --verbose  write each request and answer head to standard error
  --dry-run      print the sorted lines with sig last and the digest input, the secret
                 masked; send nothing
  --curl         print, in place of the answer, a curl command that sends the same request
  --har FILE     write the call's exchange to FILE as a HAR 1.2 log, the session masked
  --har-with-session
                 keep the session (sid, remixsid) in the HAR log
  --captcha-sid SID --captcha-key TEXT
                 add the lines captcha_sid and captcha_key: the call again after error 14
                 (captcha needed), with the text read off its image
  --captcha-image FILE
                 on error 14, save the captcha's image to FILE
  --check-sig FILE
                 check the sig of a form body as captured on the wire (FILE, or "-":
                 standard input, at most 1 MiB) against the user id (--uid or $VKPROBE_UID
                 needed; --uid '' for none) and the secret; on a mismatch name the likely
                 mistake and show the lines, the digest input and the expected sig
  -h, --help     print this text
  --version      print the version
  --             every argument after it is a LINE

Exit status: 0 for an answer, 2 for the service's error object (in JSON, JSONP or XML; its
code, message and a hint go to standard error, and for error 14 the image's address and the
command that repeats the call), 1 when the call failed; the reason goes to standard error. --check-sig: 0 when the sig matches, 3 when
it does not, 1 for a body it cannot read.
The settings are vkprobe's: $XDG_CONFIG_HOME/vkprobe/vkprobe.conf and the VKPROBE_*
variables (see vkprobe-call(1)).
)";
}

std::string VersionText() { return "vkprobe-call " VKPROBE_VERSION "\n"; }

}  // namespace vkprobe::cli
