#include "editor/Preview.h"

#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace editor {

namespace {

const char kPreviewName[] = "Nordig~temp.html";

QString previewDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/NordigHTML");
}

// Creates every missing directory of the path owner-only, so nobody else can list the preview
// or plant a link where it is written. Directories that exist are left as they are.
bool ensurePrivateDir(const QString& dir, QString* error) {
    QStringList missing;
    QString p = QDir::cleanPath(dir);
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        missing.prepend(p);
        const QString up = QFileInfo(p).path();
        if (up == p) break;
        p = up;
    }
    for (const QString& d : missing) {
        const QByteArray native = QFile::encodeName(d);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = QStringLiteral("Cannot create the directory %1: %2")
                             .arg(QDir::toNativeSeparators(d),
                                  QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // mkdir's mode passes through the umask; the result must be exactly owner-only.
        ::chmod(native.constData(), 0700);
    }
    if (!QFileInfo(dir).isDir()) {
        if (error)
            *error = QStringLiteral("%1 is not a directory").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    return true;
}

} // namespace

QString PreviewFilePath() {
    const QString dir = previewDir();
    ensurePrivateDir(dir, nullptr);
    return dir + QLatin1Char('/') + QLatin1String(kPreviewName);
}

bool WriteTextTo(const QString& path, const QString& text, QString* error) {
    QString reason;
    if (platform::writeTextFile(path, text, &reason)) return true;
    if (error)
        *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool WritePreviewFile(const QString& text, QString* error) {
    if (!ensurePrivateDir(previewDir(), error)) return false;
    return WriteTextTo(PreviewFilePath(), text, error);
}

QWebEngineProfile* PreviewProfile() {
    // Parented to the application so it outlives every page; the pages go with their windows.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance()); // no name: off the record
        QWebEngineSettings* s = profile->settings();
        // A previewed page is the user's own text, but it must not read the user's other files.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        // The preview file holds one byte per character.
        s->setDefaultTextEncoding(QStringLiteral("ISO-8859-1"));
    }
    return profile;
}

BrowserView::BrowserView(QWidget* parent) : QWidget(parent) {
    // A window still open when the event loop ends must not keep its page past the profile.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        delete m_engine;
        m_engine = nullptr;
    });
}

BrowserView::~BrowserView() {
    // The page must go before the profile; delete it now rather than in QObject's cleanup.
    delete m_engine;
    m_engine = nullptr;
}

void BrowserView::Navigate(const QString& path) {
    if (!m_engine) {
        m_engine = new QWebEngineView(PreviewProfile(), this);
        connect(m_engine, &QWebEngineView::loadFinished, this, &BrowserView::loadFinished);
        m_engine->setGeometry(rect());
        m_engine->show();
    }
    m_engine->load(QUrl::fromLocalFile(path));
}

void BrowserView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_engine) m_engine->setGeometry(rect());
}

} // namespace editor
