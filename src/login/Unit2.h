// The login window: hidden from start-up, shown by the main window's login button, closing it
// only hides it. It is transient for the main window and typed as a dialog so that window
// managers keep it off the taskbar (the main window's entry stands for the program), yet it
// keeps its own frame: resizable, with minimise and maximise buttons.
#pragma once

#include <QWidget>
#include <string>

class TForm2 : public QWidget {
 public:
  // `main_window` becomes its transient parent and owner.
  explicit TForm2(QWidget* main_window);

  // Loads `url` (an 8-bit text) in the window's browser.
  void Navigate(const std::string& url);
};

// The login window, created hidden at start-up and kept until the program ends.
extern TForm2* Form2;
