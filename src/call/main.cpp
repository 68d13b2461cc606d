// vkprobe-call: the send button's signed API call from the command line, on the core alone.
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "call/answer_json.h"
#include "call/exchange_text.h"
#include "call/options.h"
#include "error.h"
#include "http/curl_command.h"
#include "http/http_client.h"
#include "request/send_request.h"
#include "request/sign.h"
#include "request/signature_input.h"
#include "settings/settings.h"

namespace vkprobe::call {

namespace {

constexpr int kAnswered = 0;
constexpr int kFailed = 1;
constexpr int kErrorObject = 2;

// The error's text on standard error, after what went to standard output.
void PrintError(std::string_view message) {
  std::cout << std::flush;
  std::cerr << ShownErrorText(message) << '\n';
}

std::string ReadParams(const std::string& path) {
  if (path == "-") {
    return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("cannot read the parameter file " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> UserLines(const Options& options) {
  std::vector<std::string> lines;
  for (const LineSource& source : options.sources) {
    if (!source.from_file) {
      lines.push_back(source.text);
      continue;
    }
    for (std::string& line : SplitLines(ReadParams(source.text))) lines.push_back(line);
  }
  return lines;
}

// The option, else the variable, else the empty text the window has before a login.
std::string FromOptionOrEnvironment(const std::optional<std::string>& option,
                                    const char* variable) {
  if (option) return *option;
  const char* value = std::getenv(variable);
  return value ? value : "";
}

void PrintDryRun(const Settings& settings, const std::string& session_id,
                 const std::string& user_id, const std::vector<std::string>& user_lines) {
  const std::vector<std::string> signed_lines = request::SignedLines(
      request::SortedLines(session_id, user_lines, settings.app_id), user_id, settings.app_secret);
  for (const std::string& line : signed_lines) std::cout << line << '\n';
  request::SignatureInput input = request::LaySignatureOpen(signed_lines, user_id);
  // Before a login the user id is empty: shown as such rather than as a line opening with " | ".
  if (input.parts.front().empty()) input.parts.front() = "\"\"";
  std::cout << '\n' << request::DigestInputText(input) << '\n';
}

int Run(const std::vector<std::string>& args) {
  const Options options = ParseOptions(args);
  if (options.help) {
    std::cout << UsageText();
    return kAnswered;
  }
  const std::vector<std::string> user_lines = UserLines(options);
  const std::string session_id = FromOptionOrEnvironment(options.sid, "VKPROBE_SID");
  const std::string user_id = FromOptionOrEnvironment(options.uid, "VKPROBE_UID");
  const Settings settings =
      LoadSettings(options.dry_run ? SettingsUse::kSignOnly : SettingsUse::kSend);
  if (options.dry_run) {
    PrintDryRun(settings, session_id, user_id, user_lines);
    return kAnswered;
  }

  http::HttpClient client;
  if (options.verbose) {
    client.Journal().OnHopEnded(
        [](const http::ExchangeRecord& hop) { std::cerr << VerboseText(hop) << std::flush; });
  }
  // Once the post went out, its command serves even when no answer came.
  auto print_curl = [&client] {
    const std::deque<http::ExchangeRecord>& hops = client.Journal().Hops();
    if (hops.empty() || hops.front().request.empty()) return;
    std::cout << http::CurlCommand(hops.front().url, hops.front().request) << '\n';
  };
  std::string answer;
  try {
    answer = request::SendSignedRequest(client, settings, session_id, user_id, user_lines,
                                        [](const std::string&) {});
  } catch (const Error& error) {
    if (options.curl) print_curl();
    // The window's text stays as it is; a terminal can also say where the post went.
    PrintError(error.Message());
    std::cerr << "while posting to " << settings.api_endpoint << '\n';
    return kFailed;
  }
  client.Disconnect();

  if (options.curl) {
    print_curl();
  } else {
    const bool pretty = options.pretty || isatty(STDOUT_FILENO) != 0;
    const std::optional<std::string> indented = pretty ? IndentedJson(answer) : std::nullopt;
    std::cout << (indented ? *indented + "\n" : answer);
  }
  return IsErrorObject(answer) ? kErrorObject : kAnswered;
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
