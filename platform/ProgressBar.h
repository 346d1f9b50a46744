#pragma once
// A progress bar (range 0 to 100) that long operations drive through IProgressBar.

#include "platform/TextControl.h"

#include <QElapsedTimer>
#include <QProgressBar>

namespace platform {

class ProgressBar : public QProgressBar, public IProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) {
        setRange(0, 100);
        setValue(0);
        m_sincePaint.start();
    }
    // A pass sets the value once per tag; the bar takes it and repaints at most every 30 ms
    // (and when shown), since even an unpainted step of the widget costs more than a tag. The
    // clock is read only every so many steps: reading it per tag cost a twelfth of a pass.
    void setProgressValue(int value) override {
        m_value = value;
        if (++m_steps < StepsPerLook) return;
        m_steps = 0;
        if (isVisible() && m_sincePaint.elapsed() >= 30) {
            setValue(value);
            repaint();
            m_sincePaint.restart();
        }
    }
    // The value last set, which the bar shows at its next paint.
    int progressValue() const { return m_value; }
    void setProgressVisible(bool visible) override {
        if (visible && m_value != value()) setValue(m_value);
        setVisible(visible);
    }
    bool progressVisible() const override { return !isHidden(); }

private:
    static constexpr int StepsPerLook = 256;
    QElapsedTimer m_sincePaint;
    int m_value = 0;
    int m_steps = 0;
};

} // namespace platform
