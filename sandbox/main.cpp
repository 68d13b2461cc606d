// vkprobe-sandbox: the service's side of every exchange, on 127.0.0.1 only.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "api.h"
#include "form.h"
#include "guarded_server.h"
#include "log_line.h"
#include "options.h"
#include "pages.h"
#include "protocol_names.h"
#include "sessions.h"
#include "settings/settings.h"

namespace vkprobe::sandbox {
namespace {

constexpr char kHost[] = "127.0.0.1";
constexpr size_t kSessionLength = 64;
constexpr size_t kShortSessionLength = 32;
constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr char kPng[] = "image/png";

// What the handler did, for the one log line the logger writes after every request; the
// logger runs on the handler's thread. Never holds a secret or a session id.
thread_local std::string outcome;

void Log(const httplib::Request& req, const httplib::Response& res) {
  std::fputs(LogLine(req.method, req.path, res.status, outcome).c_str(), stderr);
  // A server thread goes on to other requests. Without the clear, one that reaches no handler,
  // such as an unknown path, would be logged with the outcome before it; now it shows "-".
  outcome.clear();
}

// The body of a form post, read by the handler itself: httplib's own form parsing stops at
// 8 KiB, far below the payload limit. False when it could not be read whole (the status is
// then set already, 413 for one over the limit).
bool ReadBody(const httplib::ContentReader& reader, std::string& body) {
  // The reader hands over the body piece by piece; each is appended in order, and returning true
  // asks for the next.
  const bool read = reader([&body](const char* data, size_t size) {
    body.append(data, size);
    return true;
  });
  if (!read) outcome = "body not read whole";
  return read;
}

class Service {
 public:
  explicit Service(const Options& options)
      : options_(options),
        api_({options.app_id, options.secret, options.user_id}, sessions_, options.behaviour) {}

  // Where the captcha images are, once the port is known.
  void SetOrigin(int port) {
    api_.SetOrigin("http://" + std::string(kHost) + ":" + std::to_string(port));
  }

  void Route(httplib::Server& server) {
    server.Get("/login.php", [this](const auto& req, auto& res) { LoginForm(req, res); });
    server.Post("/login.php", [this](const httplib::Request&, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
      std::string body;
      if (ReadBody(reader, body)) Login(body, res);
    });
    server.Get("/", [this](const auto& req, auto& res) { Home(req, res); });
    server.Post("/api.php", [this](const httplib::Request&, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
      std::string body;
      if (ReadBody(reader, body)) Api(body, res);
    });
    server.Get("/captcha.php", [this](const auto& req, auto& res) { Captcha(req, res); });
    server.set_logger(Log);
  }

 private:
  void LoginForm(const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("app") != options_.app_id) {
      res.status = 400;
      res.set_content(WrongAppPage(), kHtml);
      outcome = "wrong app id";
      return;
    }
    res.set_content(LoginPage(options_.app_id, false), kHtml);
    outcome = "login form";
  }

  void Login(const std::string& body, httplib::Response& res) {
    const auto fields = DecodeForm(body);
    if (FieldValue(fields, "app") != options_.app_id) {
      res.status = 400;
      res.set_content(WrongAppPage(), kHtml);
      outcome = "wrong app id";
      return;
    }
    if (FieldValue(fields, "email") != options_.user ||
        FieldValue(fields, "pass") != options_.password) {
      res.set_content(LoginPage(options_.app_id, true), kHtml);
      outcome = "wrong credentials";
      return;
    }
    const std::string session_id =
        sessions_.Open(options_.short_session ? kShortSessionLength : kSessionLength);
    res.set_header(std::string(protocol::kSetCookieHeader),
                   std::string(protocol::kSessionCookie) + "=" + session_id + "; path=/");
    const int delay_ms = options_.success_delay_ms;
    res.set_chunked_content_provider(kHtml, [delay_ms](size_t offset, httplib::DataSink& sink) {
      if (offset > 0) {
        sink.done();
        return true;
      }
      const std::string head = SuccessPageHead(), end = SuccessPageEnd();
      sink.write(head.data(), head.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      sink.write(end.data(), end.size());
      return true;
    });
    outcome = "login success";
  }

  void Home(const httplib::Request& req, httplib::Response& res) {
    const auto session_id = CookieValue(req.get_header_value(std::string(protocol::kCookieHeader)),
                                        protocol::kSessionCookie);
    if (session_id && sessions_.IsLive(*session_id)) {
      res.set_content(HomePage(options_.user_id), kHtml);
      outcome = "home page of the live session";
    } else {
      res.set_content(SignedOutHomePage(), kHtml);
      outcome = "home page without a live session";
    }
  }

  void Api(const std::string& body, httplib::Response& res) {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    const ApiAnswer answer = api_.Answer(
        body, {std::time(nullptr),
               std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count()});
    res.set_content(answer.body, answer.content_type);
    outcome = answer.outcome;
  }

  void Captcha(const httplib::Request& req, httplib::Response& res) {
    const auto image = api_.CaptchaStore().Image(req.get_param_value("sid"));
    if (!image) {
      res.status = 404;
      outcome = "no such captcha";
      return;
    }
    res.set_content(*image, kPng);
    outcome = "captcha image";
  }

  const Options options_;
  Sessions sessions_;
  vkprobe::sandbox::Api api_;
};

int Run(int argc, char** argv) {
  // Out of the environment before anything is read, so that the block /proc/PID/environ shows
  // holds neither for the whole run.
  const std::optional<std::string> secret = settings::TakeVariable(kSecretVariable);
  const std::optional<std::string> password = settings::TakeVariable(kPasswordVariable);
  const auto environment = [&](const char* name) -> const char* {
    const std::string_view wanted = name;
    if (wanted == kSecretVariable) return secret ? secret->c_str() : nullptr;
    if (wanted == kPasswordVariable) return password ? password->c_str() : nullptr;
    return std::getenv(name);
  };
  Options options;
  try {
    options = ParseOptions(argc, argv, environment);
  } catch (const std::invalid_argument& e) {
    std::cerr << "vkprobe-sandbox: " << e.what() << "\n" << kUsage;
    return 2;
  }
  if (options.help || options.version) {
    std::cout << (options.help ? kUsage : kVersionLine);
    return 0;
  }
  Service service(options);
  GuardedServer server;
  service.Route(server);
  const int port = server.Bind(kHost, options.port);
  if (port <= 0) {
    std::cerr << "vkprobe-sandbox: cannot listen on " << kHost << ":" << options.port << "\n";
    return 1;
  }
  service.SetOrigin(port);
  std::cout << "listening on " << kHost << ":" << port << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}

}  // namespace
}  // namespace vkprobe::sandbox

int main(int argc, char** argv) {
  // First of all: no core dump and no other process of this user may read the secret and the
  // password this process is about to hold.
  vkprobe::settings::GuardSecretMemory();
  return vkprobe::sandbox::Run(argc, argv);
}
