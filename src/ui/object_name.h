// A widget made with the object name by which its window's code and the tests find it, so that
// windows keep their parts private.
#pragma once

#include <QObject>
#include <QString>

namespace vkprobe::ui {

template <typename T>
T* Named(T* object, const QString& name) {
  object->setObjectName(name);
  return object;
}

}  // namespace vkprobe::ui
