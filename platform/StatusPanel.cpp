#include "platform/StatusPanel.h"

#include <QLabel>

namespace platform {

StatusPanel::StatusPanel(QWidget* parent) : QWidget(parent), m_label(new QLabel(this)) {
    // The label has no layout above it, so its new text never asks the bar to lay out again;
    // and drawing its own background, it repaints nothing beneath it.
    m_label->setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize StatusPanel::sizeHint() const {
    return {0, m_label->sizeHint().height()};
}

QSize StatusPanel::minimumSizeHint() const {
    return {0, m_label->minimumSizeHint().height()};
}

void StatusPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_label->setGeometry(rect());
}

} // namespace platform
