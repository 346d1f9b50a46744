#pragma once
// Places and sizes are given in twips, 1440 to the inch, at the screen's logical DPI.
// Every conversion between twips and pixels goes through these functions.

#include <QRect>
#include <QSize>

class QWidget;

namespace platform::twips {

constexpr int PerInch = 1440;

// Pixels for a horizontal or vertical twip measure, rounded to the nearest pixel.
int toPixelsX(double twips);
int toPixelsY(double twips);
// Twips for a pixel measure.
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);

// Places a widget inside its parent at a rectangle given in twips.
void place(QWidget* widget, int left, int top, int width, int height);
// One side of a widget's place or size, in twips. A negative width or height is refused: the
// widget keeps its size and the call returns false.
bool setLeftTwips(QWidget* w, int left);
bool setWidthTwips(QWidget* w, int width);
bool setHeightTwips(QWidget* w, int height);
int leftTwips(const QWidget* w);
int widthTwips(const QWidget* w);
int heightTwips(const QWidget* w);

// A widget's geometry inside its parent, in twips.
QRect geometryOf(const QWidget* widget);

// The first two arguments of the window-positioning call: half the window's inner height and
// width in twips, each rounded to the nearest whole number with halves to even.
QPoint halfInnerSizeRounded(const QWidget* window);
int roundHalfToEven(double value);

} // namespace platform::twips
