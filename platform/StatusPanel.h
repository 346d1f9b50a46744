#pragma once
// A status bar panel whose text changes often (the caret's line and column): changing it
// repaints the panel alone, where a plain label in the status bar would lay out and repaint the
// whole bar on every change.

#include <QWidget>

class QLabel;

namespace platform {

class StatusPanel : public QWidget {
public:
    explicit StatusPanel(QWidget* parent = nullptr);
    QLabel* label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_label;
};

} // namespace platform
