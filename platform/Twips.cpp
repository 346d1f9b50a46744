/*
 * Converts between twips and pixels at the primary screen's DPI, read afresh on each call, and has
 * the widget setters and getters work through those conversions, so a measure set in twips reads
 * back as whole pixels' worth.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace platform::twips {

namespace {
double dpiX() {
    // With no primary screen, 96 DPI stands in, which makes a pixel 15 twips.
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}
double dpiY() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}
} // namespace

int toPixelsX(double t) {
    // lround takes halves away from zero: at 96 DPI, 22 twips are 1.47 pixels, so 1, which reads
    // back as 15.
    return int(std::lround(t * dpiX() / PerInch));
}
int toPixelsY(double t) {
    return int(std::lround(t * dpiY() / PerInch));
}
int fromPixelsX(int p) {
    return int(std::lround(p * PerInch / dpiX()));
}
int fromPixelsY(int p) {
    return int(std::lround(p * PerInch / dpiY()));
}

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

bool setLeftTwips(QWidget* w, int left) {
    // A negative left is valid, so nothing is refused here.
    w->move(toPixelsX(left), w->y());
    return true;
}

bool setWidthTwips(QWidget* w, int width) {
    if (width < 0) return false;
    // The height is passed on in pixels, so it is not rounded again.
    w->resize(toPixelsX(width), w->height());
    return true;
}

bool setHeightTwips(QWidget* w, int height) {
    if (height < 0) return false;
    w->resize(w->width(), toPixelsY(height));
    return true;
}

int leftTwips(const QWidget* w) {
    return fromPixelsX(w->x());
}
int widthTwips(const QWidget* w) {
    return fromPixelsX(w->width());
}
int heightTwips(const QWidget* w) {
    return fromPixelsY(w->height());
}

QRect geometryOf(const QWidget* w) {
    const QRect g = w->geometry();
    return {fromPixelsX(g.x()), fromPixelsY(g.y()), fromPixelsX(g.width()),
            fromPixelsY(g.height())};
}

int roundHalfToEven(double v) {
    // Halves go to even only under the default floating-point rounding mode.
    return int(std::nearbyint(v));
}

QPoint halfInnerSizeRounded(const QWidget* window) {
    // Dividing by 2.0 keeps the half: at 96 DPI, 99 pixels give 742.5, so 742, and 101 give 757.5,
    // so 758.
    const double h = fromPixelsY(window->height()) / 2.0;
    const double w = fromPixelsX(window->width()) / 2.0;
    // The height comes first, so the point's x holds it.
    return {roundHalfToEven(h), roundHalfToEven(w)};
}

} // namespace platform::twips
