#pragma once
// The program's own directories, readable by their owner only: in the per-user cache the preview
// file and the last page fetched from the web, in the per-user state the recovery copies. Files
// in them are written with writePrivateFile (platform/TextCodec.h).

#include <QString>
#include <QStringList>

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

// $XDG_STATE_HOME/NordigHTML, or ~/.local/state/NordigHTML when that is unset or not an absolute
// path: what the program keeps from one start to the next. Always this path, so that the next
// start looks where this one wrote; whether it can be used is for ensureOwnPrivateDir to say.
QString privateStateDir();
// As ensurePrivateDir, except that a real directory of the user's with a wider mode is made
// owner-only instead of refused: for directories only this program keeps, where a mode left by
// an older version or a umask must not turn a feature off. Links and other users' directories
// are still refused.
bool ensureOwnPrivateDir(const QString& dir, QString* error);
// Whether dir is, now, a real directory of the user's with mode 0700; nothing is made or
// changed. False with the reason in *error.
bool isPrivateDir(const QString& dir, QString* error);
// Every directory the program keeps files of its own in, used this run or not (the cache's
// usual one and the one chosen, the state directory): none of them is a page's to read.
QStringList privateDirs();

} // namespace platform
