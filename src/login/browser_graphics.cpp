#include "login/browser_graphics.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// Exported by Qt GUI but declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vkprobe::login {

void PrepareSharedGlContext() {
  if (QOpenGLContext::globalShareContext()) return;
  auto* context = new QOpenGLContext(QCoreApplication::instance());
  if (context->create()) {
    qt_gl_set_global_share_context(context);
  } else {
    delete context;
  }
}

}  // namespace vkprobe::login
