#include "editor/PreviewFiles.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

namespace editor {

namespace {

// How many folders above the page's own a site may begin.
const int kSiteLevelsUp = 3;

QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

bool isInside(const QString& file, const QString& folder) {
    if (file.isEmpty() || folder.isEmpty()) return false;
    return file.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// Whether a path below root names a hidden file or folder on its way (".ssh", ".git", ".env").
bool hasHiddenPart(const QString& relative) {
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(),
                       [](const QString& part) { return part.startsWith(u'.'); });
}

} // namespace

bool IsPrivateFile(const QString& canonicalFile) {
    const QStringList dirs = platform::privateDirs();
    return std::any_of(dirs.begin(), dirs.end(),
                       [&](const QString& dir) { return isInside(canonicalFile, canonical(dir)); });
}

QString SiteRootFor(const QString& folder) {
    // Walked by the folder's own path, which the page's addresses are in; compared by where
    // its links lead.
    const QString home = canonical(QDir::homePath());
    const auto isTop = [&](const QString& dir) {
        const QString real = canonical(dir);
        return real.isEmpty() || real == home || real == QLatin1String("/");
    };
    QString dir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (isTop(dir)) return {};
    const QString own = dir;
    QString highestWithIndex;
    for (int level = 0; level <= kSiteLevelsUp; ++level) {
        if (QFileInfo::exists(dir + QLatin1String("/.git"))) return dir;
        if (QFileInfo(dir + QLatin1String("/index.html")).isFile()) highestWithIndex = dir;
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir || isTop(up)) break;
        dir = up;
    }
    return highestWithIndex.isEmpty() ? own : highestWithIndex;
}

QString SiteFileFor(const QString& root, const QString& path) {
    if (root.isEmpty() || !path.startsWith(u'/') || path.contains(QChar(0))) return {};
    const QStringList segments = path.split(u'/');
    if (segments.contains(QLatin1String(".")) || segments.contains(QLatin1String(".."))) return {};
    if (!isInside(path, root) || hasHiddenPart(path.mid(root.size()))) return {};
    const QString realRoot = canonical(root);
    const QString file = canonical(path);
    if (!isInside(file, realRoot) || hasHiddenPart(file.mid(realRoot.size())) ||
        IsPrivateFile(file))
        return {};
    const QFileInfo info(file);
    return info.isFile() && info.size() <= MaxPreviewFileSize ? file : QString();
}

} // namespace editor
