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
    // The value is always exact; the bar repaints at most every 30 ms, since a pass sets it
    // once per tag and painting each step would cost more than the pass.
    void setProgressValue(int value) override {
        setUpdatesEnabled(false);
        setValue(value);
        setUpdatesEnabled(true);
        if (isVisible() && m_sincePaint.elapsed() >= 30) {
            repaint();
            m_sincePaint.restart();
        }
    }
    void setProgressVisible(bool visible) override { setVisible(visible); }
    bool progressVisible() const override { return !isHidden(); }

private:
    QElapsedTimer m_sincePaint;
};

} // namespace platform
