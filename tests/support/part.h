// A window's part by its object name, for tests of windows that keep their parts private.
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>

namespace vkprobe::ui::test {

// The child of `parent` named `name`; a missing one fails the test that asks.
template <typename T>
T* Part(const QObject* parent, const QString& name) {
  T* part = parent->findChild<T*>(name);
  if (!part) throw std::logic_error("no part named " + name.toStdString());
  return part;
}

}  // namespace vkprobe::ui::test
