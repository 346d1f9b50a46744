#pragma once
// A progress bar (range 0 to 100) that long operations drive through IProgressBar.

#include "platform/TextControl.h"

#include <QProgressBar>

namespace platform {

class ProgressBar : public QProgressBar, public IProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) {
        setRange(0, 100);
        setValue(0);
    }
    void setProgressValue(int value) override { setValue(value); }
    void setProgressVisible(bool visible) override { setVisible(visible); }
    bool progressVisible() const override { return !isHidden(); }
};

} // namespace platform
