// The login window benchmark's launcher for the program: its start-up; once Form1 has
// painted, a press of "Логин вконтакте" and the report of the login page's first paint.
#include <QEvent>
#include <QTimer>

#include "login/Unit2.h"
#include "login_bench_launch.h"
#include "main/startup.h"

namespace {

// Presses Button1 once the first paint of Form1 has gone through, as a user would; it goes
// with Form1.
class PressAfterFirstPaint : public QObject {
 public:
  explicit PressAfterFirstPaint(TForm1* form1) : QObject(form1), form1_(form1) {
    form1->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !pressed_) {
      pressed_ = true;
      QTimer::singleShot(0, [this] { Press(); });
    }
    return false;
  }

 private:
  void Press() {
    const double pressed_ms = vkprobe::bench::WallClockMs();
    vkprobe::bench::StartWatchdog();
    form1_->Button1->click();
    vkprobe::login::BrowserView* browser = Form2->WebBrowser1.get();
    browser->OnLoadFinished([pressed_ms, browser] {
      vkprobe::bench::ReportFirstPaint(pressed_ms, [browser](const QString& script, auto done) {
        browser->RunJavaScript(script, std::move(done));
      });
    });
  }

  TForm1* form1_;
  bool pressed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  return vkprobe::app::RunWindows(argc, argv,
                                  [](TForm1& form1) { new PressAfterFirstPaint(&form1); });
}
