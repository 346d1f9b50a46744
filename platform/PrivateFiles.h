#pragma once
// The program's own directory in the per-user cache, readable by its owner only: the preview
// file and the last page fetched from the web live there. Files in it are written with
// writePrivateFile (platform/TextCodec.h).

#include <QString>

namespace platform {

// ~/.cache/NordigHTML, or wherever the platform keeps per-user caches, when that is a real
// directory of the user's that only the user can use (mode 0700); it is made so when missing.
// Anything else there (a link, another user's directory, one others can read) is left alone
// and the program uses a fresh directory of its own beside it, ~/.cache/NordigHTML-XXXXXX. The
// choice is made once per process.
QString privateCacheDir();
// Forgets the choice privateCacheDir made, so that the next call looks again. For tests.
void forgetPrivateCacheDir();
// Creates every missing directory of the path owner-only, so nobody else can list what is
// written there or plant a link in its place; directories that exist are left as they are. The
// directory itself must end up a real directory (not a link) of the user's with mode 0700:
// otherwise false, with the reason in *error.
bool ensurePrivateDir(const QString& dir, QString* error);
// The path of a file in the private cache directory, the directory made when missing.
QString privateCacheFile(const QString& name);

} // namespace platform
