// The colours of the pieces SyntaxSpans finds, for a view's palette: a set for light bases and
// one for dark, each at least kMinContrast against the view's background by WCAG 2's
// contrast ratio, moved towards black or white where a palette's base asks for it.
#pragma once

#include <QColor>
#include <QPalette>

#include "exchange/syntax_spans.h"

namespace vkprobe::exchange {

constexpr double kMinContrast = 4.5;  // WCAG 2 AA for body text

QColor SyntaxColour(Syntax syntax, const QPalette& palette);

}  // namespace vkprobe::exchange
