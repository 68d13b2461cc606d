// The graphics set-up the browser engine needs before it is loaded: Qt WebEngine composits
// its pages through a global shared OpenGL context, which it creates itself only when the
// application asked for shared contexts before start-up. The program does not ask (that would
// cost every start-up a GL context), so the context is made here, the first time the login
// window is shown.
#pragma once

namespace vkprobe::login {

// Creates the global shared OpenGL context unless one exists. A display without OpenGL gets
// none, and the browser then renders in software.
void PrepareSharedGlContext();

}  // namespace vkprobe::login
