#include "platform/AfterPaint.h"

#include <QCoreApplication>
#include <QEvent>

namespace platform {

namespace {
const QEvent::Type Run = QEvent::Type(QEvent::registerEventType());
}

AfterPaint::AfterPaint(std::function<void()> work, QObject* parent)
    : QObject(parent), m_work(std::move(work)) {}

void AfterPaint::request() {
    if (m_pending) return;
    m_pending = true;
    // A window's paint request is posted at low priority too, and events of one priority are
    // delivered in the order they were posted: this one comes after the paint an edit asked for.
    QCoreApplication::postEvent(this, new QEvent(Run), Qt::LowEventPriority);
}

bool AfterPaint::event(QEvent* e) {
    if (e->type() != Run) return QObject::event(e);
    m_pending = false;
    m_work();
    return true;
}

} // namespace platform
