#pragma once
// The preview beside the source: a browser to the right of a document window's text that shows
// the page about 300 ms after typing stops, where it was scrolled to, follows the caret (the
// element it is in scrolled into view and outlined) and puts the caret at the opening tag of an
// element clicked in it. The page can be laid out at a phone's, a tablet's or a desktop's width.

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QComboBox;
class frmDocument;

namespace editor {

class BrowserView;

class PreviewBeside : public QWidget {
    Q_OBJECT
public:
    explicit PreviewBeside(frmDocument& doc);
    ~PreviewBeside() override;

    // The widths offered, in CSS pixels; 0 is all the room there is.
    static constexpr int Widths[] = {0, 360, 768, 1280};
    void SetPageWidth(int pixels);
    int PageWidth() const { return m_width; }

    // Shows the text as it is now (the timer does so after typing).
    void Refresh();
    // The number of the element the caret is in, as the page last heard it (-1: none).
    int CaretElement() const { return m_element; }

    BrowserView* Browser() const { return m_browser; }
    QComboBox* WidthBox() const { return m_widthBox; }

signals:
    // A version of the page has loaded and been scrolled back to where the last one was.
    void refreshed();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void loaded();
    void followCaret();
    void clicked(const QString& message);
    void fitBrowser();
    QString loadScript() const;

    frmDocument& m_doc;
    QComboBox* m_widthBox = nullptr;
    QWidget* m_area = nullptr;
    BrowserView* m_browser = nullptr;
    QTimer m_typed;    // restarted by each edit: the page follows once typing stops
    QTimer m_caret;    // the caret's element follows once the caret rests
    QTimer m_noScroll; // a page that does not say where it is scrolled is loaded anyway
    QString m_token;   // begins the page's messages of clicks, which its own scripts cannot know
    QString m_file;    // the copy of a document that has no file of its own
    int m_width = 0;
    int m_element = -1;
    int m_scrollX = 0, m_scrollY = 0;
    int m_asked = 0;        // the scroll question waited for, 0 when none is
    bool m_stale = true;    // the text changed since the page last loaded
    bool m_loading = false; // a version is loading
    QElapsedTimer m_loadStarted;
};

} // namespace editor
