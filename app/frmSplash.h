#pragma once
// The splash window, shown as the About box: the product picture, name, platform and version
// on a frame in the title-bar text colour. It has no title bar; clicking the picture, dropping
// something on the frame or pressing Escape closes it.

#include <QDialog>

class QFrame;
class QLabel;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    // Design size, in twips.
    static constexpr int DesignWidth = 7365, DesignHeight = 4605;
    // The least room kept between a text and the right edge, in twips.
    static constexpr int TextMargin = 240;

    // Application-modal, owned by owner, centred on the owner's screen.
    explicit frmSplash(QWidget* owner = nullptr);

    void picLogo_Click();
    void fraMainFrame_DragDrop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addLabel(const char* name, const QString& text, int left, int top, const QFont& font,
                     Qt::Alignment alignment);

    QFrame* m_fraMainFrame = nullptr;
    QLabel* m_picLogo = nullptr;
};
