// The login window benchmark's peer: the least a program does to show the page, one
// QWebEngineView of the login window's size on the URL given as the argument. Its clock starts
// with main(), so its time holds what the press holds in the program: the browser engine's
// start and its OpenGL set-up. Being linked with the engine, it gets the shared OpenGL context
// from Qt itself while the application object is made, so it needs no set-up of its own.
#include <unistd.h>

#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>

#include "login_bench_launch.h"

int main(int argc, char** argv) {
  const double started_ms = vkprobe::bench::WallClockMs();
  // As the program does: Chromium refuses to start as root with its sandbox on.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  QApplication app(argc, argv);
  if (argc != 2) return 2;
  vkprobe::bench::StartWatchdog();
  QWebEngineView view;
  view.resize(418, 389);
  QObject::connect(&view, &QWebEngineView::loadFinished, [started_ms, &view](bool) {
    vkprobe::bench::ReportFirstPaint(started_ms, [&view](const QString& script, auto done) {
      view.page()->runJavaScript(script, std::move(done));
    });
  });
  view.show();
  view.load(QUrl(QString::fromLocal8Bit(argv[1])));
  return app.exec();
}
