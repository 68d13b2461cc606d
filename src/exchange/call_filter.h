// The exchange list's filter row: "Фильтр:" with the choice of calls to show, and a free text
// searched in their methods, addresses, statuses, messages and bodies.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "exchange/call_model.h"

namespace vkprobe::exchange {

class CallFilter : public QWidget {
  Q_OBJECT

 public:
  explicit CallFilter(QWidget* parent = nullptr);

  Filter Current() const;

 signals:
  void Changed(const Filter& filter);

 private:
  QComboBox* kind_;
  QLineEdit* text_;
};

}  // namespace vkprobe::exchange
