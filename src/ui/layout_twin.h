// The us and ru keyboard layouts share their keys: the key of U gives Г, that of H gives Р,
// that of C gives С. A mnemonic is a key, whichever of the two layouts is on.
#pragma once

#include <QChar>

namespace vkprobe::ui {

// The character the same key gives in the other layout, upper case, for the upper case of a
// character on a key of either layout's letter rows; the null character for any other.
QChar LayoutTwin(QChar upper);

}  // namespace vkprobe::ui
