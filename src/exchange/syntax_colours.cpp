#include "exchange/syntax_colours.h"

#include <algorithm>
#include <cmath>

namespace vkprobe::exchange {

namespace {

double Luminance(const QColor& colour) {
  const auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double x = Luminance(a) + 0.05;
  const double y = Luminance(b) + 0.05;
  return std::max(x, y) / std::min(x, y);
}

QColor Mixed(const QColor& from, const QColor& to, double share) {
  const auto mix = [share](double a, double b) { return a + (b - a) * share; };
  return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                          static_cast<float>(mix(from.greenF(), to.greenF())),
                          static_cast<float>(mix(from.blueF(), to.blueF())));
}

// `wanted`, or the first step from it towards black or white (whichever stands further from
// the base) that reads at kMinContrast.
QColor Readable(const QColor& wanted, const QColor& base) {
  const QColor far =
      Contrast(Qt::black, base) > Contrast(Qt::white, base) ? QColor(Qt::black) : QColor(Qt::white);
  constexpr int kSteps = 20;
  for (int step = 0; step <= kSteps; ++step) {
    const QColor colour = Mixed(wanted, far, static_cast<double>(step) / kSteps);
    if (Contrast(colour, base) >= kMinContrast) return colour;
  }
  return far;
}

}  // namespace

QColor SyntaxColour(Syntax syntax, const QPalette& palette) {
  const QColor base = palette.color(QPalette::Base);
  const bool dark = base.lightness() < palette.color(QPalette::Text).lightness();
  QColor wanted;
  switch (syntax) {
    case Syntax::kName:
    case Syntax::kTag:
      wanted = dark ? QColor(0xd2, 0xa8, 0xff) : QColor(0x6f, 0x2d, 0xa8);
      break;
    case Syntax::kString:
      wanted = dark ? QColor(0x7e, 0xe7, 0x87) : QColor(0x11, 0x63, 0x29);
      break;
    case Syntax::kNumber:
      wanted = dark ? QColor(0xa5, 0xd6, 0xff) : QColor(0x05, 0x50, 0xae);
      break;
    case Syntax::kLiteral:
      wanted = dark ? QColor(0xff, 0xa6, 0x57) : QColor(0x95, 0x38, 0x00);
      break;
    case Syntax::kAttribute:
      wanted = dark ? QColor(0x56, 0xd4, 0xc8) : QColor(0x00, 0x66, 0x5e);
      break;
  }
  return Readable(wanted, base);
}

}  // namespace vkprobe::exchange
