#pragma once
// A scroll bar that repaints when what it shows changes: its handle's place or size, or its
// being usable at all. The text's scroll range moves by a line whenever a line wraps anew, and
// on a long page that rarely moves the handle by a pixel, while a repaint of the bar costs more
// than the key that caused it.

#include <QScrollBar>

namespace platform {

class SteadyScrollBar : public QScrollBar {
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QRect handle;
        bool usable = false, atStart = false, atEnd = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    Look m_painted;
    bool m_paintedOnce = false;
};

} // namespace platform
