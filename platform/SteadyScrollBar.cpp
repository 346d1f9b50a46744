/*
 * Holds back slider changes that would leave the bar looking as it was last painted.
 */
#include "platform/SteadyScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace platform {

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

SteadyScrollBar::Look SteadyScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Going from 0 to 1 in a range of 100000 may not move the handle a pixel, yet atStart flips
    // and the change passes.
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        maximum() > minimum(), value() == minimum(), value() == maximum()};
}

void SteadyScrollBar::sliderChange(SliderChange change) {
    // Orientation and steps change what the bar is; range and value only where it shows.
    if (change != SliderOrientationChange && m_paintedOnce && look() == m_painted) return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event) {
    // Taken only when painting, so small skipped moves add up until they show.
    m_painted = look();
    m_paintedOnce = true;
    QScrollBar::paintEvent(event);
}

} // namespace platform
