// vkprobe-call: the send button's signed API call from the command line, on the core alone.
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "call/options.h"
#include "call/terminal_lines.h"
#include "call/verbose_text.h"
#include "error.h"
#include "http/curl_command.h"
#include "http/har_file.h"
#include "http/http_client.h"
#include "json/json_view.h"
#include "request/param_file.h"
#include "request/send_request.h"
#include "request/service_error.h"
#include "request/sig_check.h"
#include "request/sign.h"
#include "settings/settings.h"

namespace vkprobe::call {

namespace {

constexpr int kAnswered = 0;
constexpr int kFailed = 1;
constexpr int kErrorObject = 2;
constexpr int kSigMismatch = 3;

// The error's text on standard error, after what went to standard output; its lines end in
// LF alone, as the lines after it do, where the window's text has CR LF.
void PrintError(std::string_view message) {
  std::cout << std::flush;
  std::cerr << TerminalLines(ShownErrorText(message)) << '\n';
}

std::vector<std::string> ReadParams(const std::string& path) {
  return path == "-" ? request::ReadParamLines(std::cin, path) : request::ReadParamFile(path);
}

std::vector<std::string> UserLines(const Options& options) {
  std::vector<std::string> lines;
  for (const LineSource& source : options.sources) {
    if (!source.from_file) {
      lines.push_back(source.text);
      continue;
    }
    for (std::string& line : ReadParams(source.text)) lines.push_back(line);
  }
  return lines;
}

bool HoldsControlByte(const std::string& text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// The option, else the variable, else the empty text the window has before a login. Both go
// into the request's header block, where a control byte would start lines of its own.
std::string FromOptionOrEnvironment(const std::optional<std::string>& option,
                                    const char* option_name, const char* variable) {
  const char* from_environment = option ? nullptr : std::getenv(variable);
  std::string value = option ? *option : from_environment ? from_environment : "";
  if (HoldsControlByte(value)) {
    throw Error(std::string(option ? option_name : variable) +
                " holds a control byte (0x00-0x1F or 0x7F)");
  }
  return value;
}

void PrintDryRun(const settings::Settings& settings, const std::string& session_id,
                 const std::string& user_id, const std::vector<std::string>& user_lines) {
  const request::Signature signature =
      request::SignCall(session_id, user_id, user_lines, settings.app_id, settings.app_secret);
  for (const std::string& line : signature.SignedLines()) std::cout << line << '\n';
  std::cout << '\n' << request::DigestInputText(signature) << '\n';
}

// The body as captured, without the final line break a body saved to a file often gains and
// that was never sent.
std::string ReadCapturedBody(const std::string& path) {
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) throw Error("cannot read the captured body " + path);
  }
  std::istream& in = path == "-" ? std::cin : file;
  std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (body.ends_with('\n')) body.pop_back();
  if (body.ends_with('\r')) body.pop_back();
  return body;
}

// --check-sig: the captured body against the user id and the secret.
int CheckCapturedSig(const Options& options) {
  const std::string body = ReadCapturedBody(*options.check_sig);
  const std::string user_id = FromOptionOrEnvironment(options.uid, "--uid", "VKPROBE_UID");
  settings::GuardSecretMemory();
  const settings::Settings settings = settings::LoadSettings(settings::SettingsUse::kSignOnly);
  settings::EraseSecretVariable();
  const request::SigCheck check = request::CheckSig(body, user_id, settings.app_secret);
  if (check.matches) {
    std::cout << "sig matches\n";
    return kAnswered;
  }
  std::cout << "sig does not match\n" << request::LikelyCauseLine(check.likely_cause) << '\n';
  for (const std::string& line : check.expected.sorted_lines) std::cout << line << '\n';
  std::cout << '\n'
            << request::DigestInputText(check.expected) << '\n'
            << "expected sig=" << check.expected.sig << '\n';
  return kSigMismatch;
}

int Run(const std::vector<std::string>& args) {
  const Options options = ParseOptions(args);
  if (options.help || options.version) {
    std::cout << (options.help ? UsageText() : VersionText());
    return kAnswered;
  }
  if (options.check_sig) return CheckCapturedSig(options);
  const std::vector<std::string> user_lines = UserLines(options);
  const std::string session_id = FromOptionOrEnvironment(options.sid, "--sid", "VKPROBE_SID");
  const std::string user_id = FromOptionOrEnvironment(options.uid, "--uid", "VKPROBE_UID");
  settings::GuardSecretMemory();
  const settings::Settings settings = settings::LoadSettings(
      options.dry_run ? settings::SettingsUse::kSignOnly : settings::SettingsUse::kSend);
  settings::EraseSecretVariable();
  if (options.dry_run) {
    PrintDryRun(settings, session_id, user_id, user_lines);
    return kAnswered;
  }

  http::HttpClient client;
  if (options.verbose) {
    client.Journal().OnHopEnded(
        [](const http::Hop& hop) { std::cerr << VerboseText(hop) << std::flush; });
  }
  // The post's command serves even when no answer came. A post without one says why on
  // standard error (before the call's own error, if any) and fails the run.
  auto print_curl = [&client] {
    const std::deque<http::Hop>& hops = client.Journal().Hops();
    if (hops.empty()) return false;
    if (const auto why = http::WhyNoCurlCommand(hops.front())) {
      std::cerr << TerminalLines(ShownErrorText(*why)) << '\n';
      return false;
    }
    std::cout << http::CurlCommand(hops.front()) << '\n';
    return true;
  };
  // The HAR holds every hop that went out, also when the call failed.
  auto write_har = [&] {
    if (!options.har_file) return;
    http::WriteHarFile(*options.har_file, client.Journal().Hops(), options.har_mask);
  };
  std::string answer;
  try {
    answer = request::SendSignedRequest(client, settings, session_id, user_id, user_lines,
                                        [](const std::string&) {});
  } catch (const Error& error) {
    if (options.curl) print_curl();
    write_har();
    // The window's text stays as it is; a terminal can also say where the post went.
    PrintError(error.Message());
    std::cerr << "while posting to " << settings.api_endpoint << '\n';
    return kFailed;
  }
  client.Disconnect();
  write_har();

  if (options.curl) {
    if (!print_curl()) return kFailed;
  } else {
    const bool pretty = options.pretty || isatty(STDOUT_FILENO) != 0;
    std::cout << (pretty ? json::JsonView(answer, json::NoteLanguage::kEnglish) : answer);
  }
  return request::ServiceErrorOf(answer) ? kErrorObject : kAnswered;
}

}  // namespace

}  // namespace vkprobe::call

int main(int argc, char** argv) {
  try {
    return vkprobe::call::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {  // vkprobe::Error and whatever the library throws
    const auto* own = dynamic_cast<const vkprobe::Error*>(&error);
    vkprobe::call::PrintError(own ? own->Message() : error.what());
    return vkprobe::call::kFailed;
  }
}
