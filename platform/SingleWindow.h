#pragma once
// Modeless windows of which one at a time is open: a holder keeps the open one, brings it to the
// front when it is asked for again, and lets go of it as soon as it closes, before its deferred
// delete, so that the next show makes a new one.

#include <QDialog>
#include <QPointer>

namespace platform {

// Clears *slot, when it still holds the window, once the window closes: by done() (the close
// box, close(), Escape, accept or reject of a shown dialog), by a close while hidden, or by its
// deletion.
void releaseOnClose(QDialog* window, QPointer<QDialog>* slot);

template <class Window> class SingleWindow {
public:
    // The open window, or nullptr.
    Window* current() const { return static_cast<Window*>(m_open.data()); }

    // The open window, or a new one from create() shown; either way in front and active.
    // *created, when given, says whether it is new.
    template <class Create> Window* show(Create create, bool* created = nullptr) {
        Window* window = current();
        if (created) *created = !window;
        if (!window) {
            window = create();
            m_open = window;
            releaseOnClose(window, &m_open);
            window->show();
        }
        window->raise();
        window->activateWindow();
        return window;
    }

private:
    QPointer<QDialog> m_open;
};

} // namespace platform
