// vkprobe-call: the send button's signed API call from the command line, on the core alone.
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>

#include "call/error_text.h"
#include "call/options.h"
#include "call/terminal_lines.h"
#include "call/verbose_text.h"
#include "error.h"
#include "file/atomic_writer.h"
#include "file/user_file_reader.h"
#include "http/curl_command.h"
#include "http/har_file.h"
#include "http/http_client.h"
#include "request/answer_view.h"
#include "request/captcha.h"
#include "request/param_file.h"
#include "request/send_request.h"
#include "request/service_error.h"
#include "request/sig_check.h"
#include "request/sign.h"
#include "settings/settings.h"
#include "text/bytes.h"
#include "text/text.h"

namespace vkprobe::cli {

namespace {

// The exit statuses, as --help tells them.
constexpr int kSucceeded = 0;     // an answer, the help or the version, a dry run, "sig matches"
constexpr int kFailed = 1;        // the run failed; the reason is on standard error
constexpr int kServiceError = 2;  // the answer is the service's error object
constexpr int kSigMismatch = 3;   // --check-sig: the captured body's sig is not the expected one

// The error's text on standard error, after what went to standard output; its lines end in
// LF alone, as the lines after it do, where the window's text has CR LF.
void PrintError(std::string_view message) {
  std::cout << std::flush;
  std::cerr << TerminalLines(ShownErrorText(message)) << '\n';
}

std::vector<std::string> ReadParams(const std::string& path) {
  return path == "-" ? request::ReadParamInput(STDIN_FILENO) : request::ReadParamFile(path);
}

// The lines given and read, in order, and with a captcha's answer the two lines that carry it.
std::vector<std::string> UserLines(const Options& options) {
  std::vector<std::string> lines;
  for (const LineSource& source : options.sources) {
    if (!source.from_file) {
      lines.push_back(source.text);
      continue;
    }
    for (std::string& line : ReadParams(source.text)) lines.push_back(line);
  }
  if (options.captcha_sid) {
    lines = request::WithCaptcha(lines, *options.captcha_sid, *options.captcha_key);
  }
  return lines;
}

// The option, else the variable, else the empty text the window has before a login. Both go
// into the request's header block, where a control byte would start lines of its own.
std::string FromOptionOrEnvironment(const std::optional<std::string>& option,
                                    const char* option_name, const char* variable) {
  const char* from_environment = option ? nullptr : std::getenv(variable);
  std::string value = option ? *option : from_environment ? from_environment : "";
  if (text::HasControlByte(value)) {
    throw Error(std::string(option ? option_name : variable) +
                " holds a control byte (0x00-0x1F or 0x7F)");
  }
  return value;
}

// The session id goes into the Cookie line, where a ";" would end its cookie and start another.
std::string SessionId(const Options& options) {
  std::string session_id = FromOptionOrEnvironment(options.sid, "--sid", "VKPROBE_SID");
  if (session_id.find(';') != std::string::npos) {
    throw Error(std::string(options.sid ? "--sid" : "VKPROBE_SID") +
                " holds \";\", which would split the session's cookie line");
  }
  return session_id;
}

// What the signature covers besides the settings, read in this order: the lines, the session
// and the user id.
struct Signed {
  std::vector<std::string> user_lines;
  std::string session_id;
  std::string user_id;
};

Signed SignedInput(const Options& options) {
  Signed input;
  input.user_lines = UserLines(options);
  input.session_id = SessionId(options);
  input.user_id = FromOptionOrEnvironment(options.uid, "--uid", "VKPROBE_UID");
  return input;
}

void PrintDryRun(const settings::Settings& settings, const Signed& input) {
  const request::Signature signature = request::SignCall(
      input.session_id, input.user_id, input.user_lines, settings.app_id, settings.app_secret);
  for (const std::string& line : signature.SignedLines()) std::cout << line << '\n';
  std::cout << '\n' << request::DigestInputText(signature) << '\n';
}

// Far more than any body the program posts, a final line break included; the reader refuses a
// larger input after one byte more than this, before it fills the memory.
constexpr std::size_t kMaxCapturedBody = 1 << 20;

// The body as captured, without the final line break a body saved to a file often gains and
// that was never sent. A raw control byte elsewhere is no part of a form body, which carries
// one as "%XX".
std::string ReadCapturedBody(const std::string& path) {
  const file::UserFile kind{"the captured body", kMaxCapturedBody};
  std::string body =
      path == "-" ? file::ReadUserInput(STDIN_FILENO, path, kind) : file::ReadUserFile(path, kind);
  if (body.ends_with('\n')) body.pop_back();
  if (body.ends_with('\r')) body.pop_back();
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (text::IsControlByte(body[i])) {
      std::string code = "0x";
      text::AppendHexByte(code, static_cast<unsigned char>(body[i]));
      throw Error("the captured body holds the control byte " + code + " at byte " +
                  std::to_string(i + 1) + "; a form body sends it as %XX");
    }
  }
  return body;
}

// A captured text for the terminal: control bytes (a decoded %1B too) and the bytes of
// ill-formed UTF-8 as "\xNN", as the exchange window shows them, so that none acts on it.
std::string Shown(std::string_view captured) {
  std::string shown;
  for (const char c : text::Utf8ToAnsiShowingBadBytes(captured)) {
    if (text::IsControlByte(c)) {
      text::AppendEscapedByte(shown, static_cast<unsigned char>(c));
    } else {
      shown += c;
    }
  }
  return shown;
}

// --check-sig: the captured body against the user id and the secret. A body signed without a
// user id is checked so only when asked for with --uid ''; a forgotten one would "match" it.
int CheckCapturedSig(const Options& options, const settings::Settings& settings) {
  const char* variable = std::getenv("VKPROBE_UID");
  if (!options.uid && (variable == nullptr || *variable == '\0')) {
    throw Error(
        "--check-sig needs the user id the body was signed with: --uid UID or VKPROBE_UID "
        "(--uid '' for a body signed without one)");
  }
  const std::string user_id = FromOptionOrEnvironment(options.uid, "--uid", "VKPROBE_UID");
  const std::string body = ReadCapturedBody(*options.check_sig);
  const request::SigCheck check = request::CheckSig(body, user_id, settings.app_secret);
  if (check.matches) {
    std::cout << "sig matches\n";
    return kSucceeded;
  }
  std::cout << "sig does not match\n" << request::LikelyCauseLine(check.likely_cause) << '\n';
  for (const std::string& line : check.expected.sorted_lines) std::cout << Shown(line) << '\n';
  std::cout << '\n'
            << Shown(request::DigestInputText(check.expected)) << '\n'
            << "expected sig=" << check.expected.sig << '\n';
  return kSigMismatch;
}

// Error 14's image, saved where --captcha-image asks.
void SaveCaptchaImage(http::HttpClient& client, const std::string& url, const std::string& path) {
  file::WriteFile(path, request::FetchCaptchaImage(client, url), "the captcha image",
                  file::Privacy::kAsBefore);
}

// The post's command serves even when no answer came. A post without one says why on
// standard error (before the call's own error, if any) and fails the run.
bool PrintCurl(http::HttpClient& client) {
  const std::deque<http::Hop>& hops = client.Journal().Hops();
  if (hops.empty()) return false;
  if (const auto why = http::WhyNoCurlCommand(hops.front())) {
    std::cerr << TerminalLines(ShownErrorText(*why)) << '\n';
    return false;
  }
  std::cout << http::CurlCommand(hops.front()) << '\n';
  return true;
}

// The answer as it came, or indented under --pretty and on a terminal.
void PrintAnswer(const std::string& answer, const Options& options, const http::Hop& hop) {
  const bool pretty = options.pretty || isatty(STDOUT_FILENO) != 0;
  std::cout << (pretty ? request::AnswerView(answer, request::ContentTypeOf(hop),
                                             NoteLanguage::kEnglish)
                       : answer);
}

// The signed call and its outcome on the terminal: the answer, or the call's error and where
// it was posted.
int Post(http::HttpClient& client, const std::vector<std::string>& args, const Options& options,
         const settings::Settings& settings, const Signed& input) {
  std::string answer;
  try {
    answer = request::SendSignedRequest(client, settings, input.session_id, input.user_id,
                                        input.user_lines, [](const std::string&) {});
  } catch (const Error& error) {
    if (options.curl) PrintCurl(client);
    // The window's text stays as it is; a terminal can also say where the post went.
    PrintError(error.Message());
    std::cerr << "while posting to " << settings.api_endpoint << '\n';
    return kFailed;
  }
  client.Disconnect();

  if (options.curl) {
    if (!PrintCurl(client)) return kFailed;
  } else {
    PrintAnswer(answer, options, client.Journal().Hops().back());
  }
  const auto error = request::ServiceErrorOf(answer);
  if (!error) return kSucceeded;
  std::cout << std::flush;
  std::cerr << ServiceErrorText(*error, args);
  if (options.captcha_image && !error->captcha_img.empty()) {
    SaveCaptchaImage(client, error->captcha_img, *options.captcha_image);
  }
  return kServiceError;
}

// The post with the hops on standard error under --verbose, and the HAR log after it.
int PostAndLog(const std::vector<std::string>& args, const Options& options,
               const settings::Settings& settings, const Signed& input) {
  http::HttpClient client;
  if (options.verbose) {
    client.Journal().OnHopEnded(
        [](const http::Hop& hop) { std::cerr << VerboseText(hop) << std::flush; });
  }
  const int status = Post(client, args, options, settings, input);
  // The HAR holds every hop that went out, also when the call failed. It is written once the
  // outcome is shown, so that a HAR that cannot be written adds its own error (and status 1,
  // from main) and hides nothing.
  if (options.har_file) {
    http::WriteHarFile(*options.har_file, client.Journal().Hops(), options.har_mask);
  }
  return status;
}

int Run(const std::vector<std::string>& args) {
  const Options options = ParseOptions(args);
  if (options.help || options.version) {
    std::cout << (options.help ? UsageText() : VersionText());
    return kSucceeded;
  }
  // The secret is out of the environment before any input is read: a read that waits on a
  // FIFO or a terminal finds it only in this process's memory, which main made non-dumpable.
  const settings::Settings settings =
      settings::TakeSettings(options.dry_run || options.check_sig ? settings::SettingsUse::kSignOnly
                                                                  : settings::SettingsUse::kSend);
  if (options.check_sig) return CheckCapturedSig(options, settings);
  const Signed input = SignedInput(options);
  if (options.dry_run) {
    PrintDryRun(settings, input);
    return kSucceeded;
  }
  return PostAndLog(args, options, settings, input);
}

}  // namespace

}  // namespace vkprobe::cli

int main(int argc, char** argv) {
  // First of all: no core dump and no other process of this user may read the secret this
  // process is about to hold.
  vkprobe::settings::GuardSecretMemory();
  try {
    return vkprobe::cli::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {  // vkprobe::Error and whatever the library throws
    vkprobe::cli::PrintError(vkprobe::WholeMessage(error));
    return vkprobe::cli::kFailed;
  }
}
