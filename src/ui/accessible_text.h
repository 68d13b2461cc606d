// How screen readers read the texts the windows draw themselves. A name is one text with its
// lines one LF apart, whatever broke them on screen (CR, CR LF, a line separator): a raw CR
// reaches the reader as a character of its own. Every "&" stays, as the text shows it.
#pragma once

#include <QString>

#include "ui/static_text.h"

namespace vkprobe::ui {

// `text`'s lines, one LF apart.
QString AccessibleName(const QString& text);

// Screen readers read `label` as static text named by the text it holds, following each
// change of it.
void ReadByItsText(StaticText& label);

}  // namespace vkprobe::ui
