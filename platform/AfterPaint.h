#pragma once
// Work that follows from an edit but is not the edit itself (the caret's position in the status
// bar) waits for the paint the edit asked for, so that the typed text reaches the screen first.

#include <QObject>
#include <functional>

namespace platform {

class AfterPaint : public QObject {
public:
    AfterPaint(std::function<void()> work, QObject* parent);

    // Runs the work once, after the paints already asked for; asking again before then changes
    // nothing.
    void request();

protected:
    bool event(QEvent* e) override;

private:
    std::function<void()> m_work;
    bool m_pending = false;
};

} // namespace platform
