#pragma once
// Text files read and written whole, in the encoding their bytes are in (platform/Encoding.h),
// so that a file opened and saved unchanged comes back byte for byte.

#include "platform/Encoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// The most a document can hold, read from a file or fetched from the web: the limit keeps a
// huge file or an endless download from taking all the memory.
inline constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

// Reads a regular file whole (a link is followed), never waiting on the file: a named pipe, a
// device, a directory or a socket is refused, and so is a file of more than MaxFileBytes. False
// on failure, with the reason in *error.
bool readFileBytes(const QString& path, QByteArray* bytes, QString* error);
// What the user is told when a file cannot be opened: the path as they should see it and the
// reason readFileBytes gave.
QString cannotOpenMessage(const QString& shownPath, const QString& reason);
// Text as lines: a line ends at CR or CR LF; a lone LF stays inside its line; a last line
// without terminator is still a line.
QStringList splitLines(const QString& text);
// Reads a text file as lines (splitLines), its bytes decoded by decodeText; *encoding, when
// given, gets the encoding they were read in. A charset the file came with from elsewhere (an
// HTTP Content-Type) goes in transportCharset.
bool readTextLines(const QString& path, QStringList* lines, QString* error,
                   TextEncoding* encoding = nullptr, const QString& transportCharset = QString());
// The text as a file holds it: followed by a line break unless it already ends with one, so
// that saving a file again adds nothing. The break is the kind the text uses most (CR LF, LF or
// CR; CR LF when it has none or on a tie), so that an LF file gets no CR LF.
QString withFinalLineBreak(const QString& text);
// The bytes saving writes for the text: withFinalLineBreak(text) in the encoding.
QByteArray documentBytes(const QString& text, const TextEncoding& encoding);
// Writes documentBytes(text, encoding), replacing the file whole (writeFileBytes).
bool writeTextFile(const QString& path, const QString& text, const TextEncoding& encoding,
                   QString* error);
// Replaces a document whole: the bytes go to a new file beside it, flushed to the disk, which
// then takes the old file's owner, group and mode (a new file's are those an ordinary create
// gives) and is renamed over it, so a failed write leaves the old file as it was. A file that
// has other names, whose owner, group or mode the new file cannot take, or whose folder takes
// no new file or rename, is written into instead (writeInPlace, platform/WriteInPlace.h), so it
// stays the same file. A path that is a link writes to the file the link leads to and the link
// stays. False on failure, with the system's reason and what was being done in *error.
bool writeFileBytes(const QString& path, const QByteArray& bytes, QString* error);
// Replaces one of the program's own files (platform/PrivateFiles.h) whole, owner-only (0600).
// Never follows a link at the path: the link is replaced by the file, so nothing planted there
// gets written through.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error);

} // namespace platform
