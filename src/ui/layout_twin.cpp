#include "ui/layout_twin.h"

#include <QStringView>

namespace vkprobe::ui {

namespace {

// Key by key, as the standard us and ru (ЙЦУКЕН) layouts lay them out unshifted.
constexpr QStringView kUs = u"`QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,.";
constexpr QStringView kRu = u"ЁЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";
static_assert(kUs.size() == kRu.size());

}  // namespace

QChar LayoutTwin(QChar upper) {
  if (const auto at = kUs.indexOf(upper); at >= 0) return kRu[at];
  if (const auto at = kRu.indexOf(upper); at >= 0) return kUs[at];
  return {};
}

}  // namespace vkprobe::ui
