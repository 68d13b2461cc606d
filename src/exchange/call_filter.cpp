/*
 * Offers a choice of kind and a search text, and emits Changed with a Filter built afresh from
 * both whenever either one changes.
 */
#include "exchange/call_filter.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/accessible_roles.h"
#include "ui/combo_escape.h"

namespace vkprobe::exchange {

CallFilter::CallFilter(QWidget* parent)
    : QWidget(parent), kind_(new QComboBox), text_(new QLineEdit) {
  kind_->setObjectName(QStringLiteral("filter_kind"));
  // The kind travels as the item's data, and Current casts it back, so the items' order is free to
  // change.
  kind_->addItem(QStringLiteral("Все"), Filter::kAll);
  kind_->addItem(QStringLiteral("Только вызовы API"), Filter::kApiCalls);
  kind_->addItem(QStringLiteral("Без перенаправлений"), Filter::kNoRedirects);
  kind_->setAccessibleName(QStringLiteral("Фильтр списка вызовов"));
  ui::ReadByItsName(*kind_);
  ui::EscapeClosesList(*kind_);
  auto* label = new QLabel(QStringLiteral("&Фильтр:"));
  label->setBuddy(kind_);
  text_->setObjectName(QStringLiteral("filter_text"));
  text_->setPlaceholderText(QStringLiteral("Метод, адрес, статус или тело"));
  text_->setAccessibleName(QStringLiteral("Искать в методах, адресах, статусах и телах"));
  text_->setClearButtonEnabled(true);

  auto* layout = new QHBoxLayout(this);
  // The label and controls were created without a parent; adding them to this widget's layout
  // makes it their owner.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  layout->addWidget(kind_);
  layout->addWidget(text_, 1);

  // Connected after the items are added, because the first addItem moves the current index from -1
  // to 0 and would emit Changed during construction.
  connect(kind_, &QComboBox::currentIndexChanged, this, [this] { emit Changed(Current()); });
  connect(text_, &QLineEdit::textChanged, this, [this] { emit Changed(Current()); });
}

Filter CallFilter::Current() const {
  return {.kind = static_cast<Filter::Kind>(kind_->currentData().toInt()), .text = text_->text()};
}

}  // namespace vkprobe::exchange
