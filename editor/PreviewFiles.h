#pragma once
// Which files of the disk a previewed page may load: the site it belongs to, less what no page
// should see.

#include <QString>

namespace editor {

// The largest file a preview serves.
inline constexpr qint64 MaxPreviewFileSize = 64 * 1024 * 1024;

// The root of the site a page in folder belongs to, in the folder's own terms: of the folder
// and up to three folders above it, the nearest one holding ".git", else the highest one
// holding an "index.html", else the folder itself. The walk stops below the home folder and
// "/", which are never a root: a page right in one of them has no site (empty).
QString SiteRootFor(const QString& folder);

// The file (canonical) a request for path (absolute, decoded) may read in the site at root (as
// SiteRootFor gives it), or empty: a regular file of at most MaxPreviewFileSize bytes inside
// root, by the path asked for and by the one its links lead to, with no hidden file or folder
// on either way, and nothing of the program's private cache.
QString SiteFileFor(const QString& root, const QString& path);

// Whether the file (canonical) is in the program's private cache.
bool IsPrivateFile(const QString& canonicalFile);

} // namespace editor
