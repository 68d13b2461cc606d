// The language of a view's note over an answer shown as received: Russian in the windows,
// English on a terminal, where every other message is English.
#pragma once

namespace vkprobe {

enum class NoteLanguage { kRussian, kEnglish };

}  // namespace vkprobe
