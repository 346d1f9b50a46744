#pragma once
// The document window's preview: the page is written to the preview file and shown in a
// browser engine that is created the first time a window previews.

#include <QString>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

namespace editor {

// The preview file, "Nordig~temp.html" in the user's private cache directory for the program
// (created owner-only when missing).
QString PreviewFilePath();

// Writes the text followed by CR LF to the preview file, replacing it whole. False on failure,
// with the reason in *error.
bool WritePreviewFile(const QString& text, QString* error);

// The writer behind WritePreviewFile, for any path: text + CR LF, one byte per character,
// replaced whole or not at all.
bool WriteTextTo(const QString& path, const QString& text, QString* error);

// The one browser profile of the program: off the record, no access from a previewed page to
// other local files, Latin-1 as the default encoding. Owned by the application object.
QWebEngineProfile* PreviewProfile();

// The browser control of a document window. Hidden until previewing; the engine inside is made
// on the first Navigate.
class BrowserView : public QWidget {
    Q_OBJECT
public:
    explicit BrowserView(QWidget* parent = nullptr);
    ~BrowserView() override;
    void Navigate(const QString& path);
    QWebEngineView* engine() const { return m_engine; }

signals:
    void loadFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWebEngineView* m_engine = nullptr;
};

} // namespace editor
