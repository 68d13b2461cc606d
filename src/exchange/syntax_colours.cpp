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
  // By Syntax: the colour on a light base, then on a dark one. Names and tags share theirs, as
  // no view holds both.
  static constexpr QRgb kColours[][2] = {
      {0x6f2da8, 0xd2a8ff},  // kName
      {0x116329, 0x7ee787},  // kString
      {0x0550ae, 0xa5d6ff},  // kNumber
      {0x953800, 0xffa657},  // kLiteral
      {0x6f2da8, 0xd2a8ff},  // kTag
      {0x00665e, 0x56d4c8},  // kAttribute
  };
  const QColor base = palette.color(QPalette::Base);
  const bool dark = base.lightness() < palette.color(QPalette::Text).lightness();
  return Readable(QColor(kColours[static_cast<int>(syntax)][dark ? 1 : 0]), base);
}

}  // namespace vkprobe::exchange
