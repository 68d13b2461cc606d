// vkprobe-sandbox as a child process of a test: started on a free loopback port with a test
// account and an application secret, its request log collected, stopped when the object goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vkprobe::e2e {

inline constexpr char kAppId[] = "270415";
inline constexpr char kSecret[] = "T3stS3cr3t";
inline constexpr char kUser[] = "ivan@example.com";
inline constexpr char kPassword[] = "parol-123";
inline constexpr char kUserId[] = "1234567";

class SandboxProcess {
 public:
  // `extra` are further switches (--short-session, --success-delay-ms N); `secret` is the
  // application secret it checks signatures with. Blocks until the sandbox says where it
  // listens; throws std::runtime_error when it does not.
  explicit SandboxProcess(const QStringList& extra = {}, const QString& secret = kSecret);
  ~SandboxProcess();

  int Port() const { return port_; }
  QString SiteRoot() const;
  // The log lines so far ("METHOD PATH STATUS OUTCOME"); read while the event loop runs.
  QString Log();

 private:
  QProcess process_;
  int port_ = 0;
  QString log_;
};

}  // namespace vkprobe::e2e
