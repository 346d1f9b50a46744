#pragma once
// The program's own directory in the per-user cache, readable by its owner only: the preview
// file and the last page fetched from the web live there.

#include <QString>

namespace platform {

// ~/.cache/NordigHTML, or wherever the platform keeps per-user caches.
QString privateCacheDir();
// Creates every missing directory of the path owner-only, so nobody else can list what is
// written there or plant a link in its place; directories that exist are left as they are.
bool ensurePrivateDir(const QString& dir, QString* error);
// The path of a file in the private cache directory, the directory made when missing.
QString privateCacheFile(const QString& name);

} // namespace platform
