/*
 * Runs the sandbox program as a child and learns its port from the first line of its standard
 * output. The constructor returns only once that line has been read, so SiteRoot() is usable at
 * once. The request log comes separately over standard error and is gathered whenever Log() is
 * called.
 */
#include "sandbox_process.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <stdexcept>

namespace vkprobe::e2e {

namespace {

constexpr int kStartTimeoutMs = 10'000;

}  // namespace

SandboxProcess::SandboxProcess(const QStringList& extra, const QString& secret) {
  // The sandbox takes its secret and password only this way, never from its command line.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("VKPROBE_SANDBOX_SECRET"), secret);
  environment.insert(QStringLiteral("VKPROBE_SANDBOX_PASSWORD"), QString::fromUtf8(kPassword));
  process_.setProcessEnvironment(environment);
  process_.start(
      QStringLiteral(VKPROBE_SANDBOX_PATH),
      QStringList{"--port", "0", "--app-id", kAppId, "--user", kUser, "--user-id", kUserId} +
          extra);
  if (!process_.waitForStarted(kStartTimeoutMs)) {
    throw std::runtime_error("vkprobe-sandbox did not start: " +
                             process_.errorString().toStdString());
  }
  static const QRegularExpression listening(
      QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$"));
  // Waits for a whole line. If the child exits or stays silent, the wait fails, the line read
  // below does not match and the constructor throws.
  while (!process_.canReadLine() && process_.waitForReadyRead(kStartTimeoutMs)) {
  }
  const auto match = listening.match(QString::fromUtf8(process_.readLine()).trimmed());
  if (!match.hasMatch()) throw std::runtime_error("vkprobe-sandbox did not say its port");
  port_ = match.captured(1).toInt();
}

SandboxProcess::~SandboxProcess() {
  process_.kill();
  process_.waitForFinished();
}

QString SandboxProcess::SiteRoot() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString SandboxProcess::Log() {
  // Reading drains the pipe's buffer, so the text is appended to log_ to keep earlier lines
  // available.
  log_ += QString::fromUtf8(process_.readAllStandardError());
  return log_;
}

}  // namespace vkprobe::e2e
