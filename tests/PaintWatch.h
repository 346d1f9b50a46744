#pragma once
// The paints a widget gets, and whether what it shows on screen is what it would paint afresh
// (a repaint skipped where it was needed leaves the screen behind).

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

struct PaintWatch : QObject {
    int count = 0;
    QRegion region;
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    void reset() {
        count = 0;
        region = QRegion();
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++count;
            region += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

inline bool shownAsPainted(QWidget* widget) {
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    const QImage onScreen =
        QGuiApplication::primaryScreen()
            ->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    return onScreen == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
