#pragma once
// Saving into a file itself instead of replacing it with a new one: for a file that a
// replacement would not be to others (another name of it, another owner, group or mode) or
// whose folder takes no new files.

#include <QByteArray>
#include <QString>

namespace platform {

// Puts the bytes into the regular file at the path (no link is followed), which keeps its
// inode and so its names, owner, group and mode. The old content is first copied to a file of
// the private cache folder (platform/PrivateFiles.h) and written back when writing the new
// content fails; the copy goes once the file is whole again. False on failure, with the reason
// in *error.
bool writeInPlace(const QByteArray& path, const QByteArray& bytes, QString* error);

} // namespace platform
