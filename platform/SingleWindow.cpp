#include "platform/SingleWindow.h"

#include <QEvent>

namespace platform {

namespace {

// Lives as the window's child. done() ends every close of a shown dialog; a hidden one takes
// its close without done(), so that is watched for apart.
class CloseWatch : public QObject {
public:
    CloseWatch(QDialog* window, QPointer<QDialog>* slot) : QObject(window), m_slot(slot) {
        window->installEventFilter(this);
        connect(window, &QDialog::finished, this, &CloseWatch::release);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && !static_cast<QWidget*>(watched)->isVisible())
            release();
        return false;
    }

private:
    void release() {
        if (*m_slot == parent()) *m_slot = nullptr;
    }

    QPointer<QDialog>* m_slot;
};

} // namespace

void releaseOnClose(QDialog* window, QPointer<QDialog>* slot) {
    new CloseWatch(window, slot);
}

} // namespace platform
