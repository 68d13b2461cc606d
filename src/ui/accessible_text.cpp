#include "ui/accessible_text.h"

#include <QAccessibleWidget>
#include <QRegularExpression>

#include "ui/accessible_roles.h"

namespace vkprobe::ui {

namespace {

class StaticTextAccessible : public QAccessibleWidget {
 public:
  explicit StaticTextAccessible(StaticText* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty()) {
      return QAccessibleWidget::text(kind);
    }
    return AccessibleName(static_cast<const StaticText*>(widget())->text());
  }
};

}  // namespace

QString AccessibleName(const QString& text) {
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\u2028"));
  return QString(text).replace(kLineBreak, QStringLiteral("\n"));
}

void ReadByItsText(StaticText& label) {
  // The toolkit asks for a label's interface while the label is being made, when it is still a
  // plain QLabel, and keeps the plain one, which reads the text with its raw CR.
  ReplaceAccessible(label, new StaticTextAccessible(&label));
}

}  // namespace vkprobe::ui
