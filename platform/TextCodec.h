#pragma once
// Text files are read and written one byte per character, so a file that is opened and saved
// comes back byte for byte. Characters beyond one byte, which only typing or pasting can bring
// in, are written as HTML numeric character references.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

QString decode8Bit(const QByteArray& bytes);
QByteArray encode8Bit(const QString& text);

// Reads a file whole. False on failure, with the reason in *error.
bool readFileBytes(const QString& path, QByteArray* bytes, QString* error);
// Reads a text file as lines: a line ends at CR or CR LF; a lone LF stays inside its line; a
// last line without terminator is still a line.
bool readTextLines(const QString& path, QStringList* lines, QString* error);
// Writes text followed by CR LF, replacing the file whole: the new content goes to a temporary
// file that is renamed over the old one, so a failed write leaves the old file as it was.
bool writeTextFile(const QString& path, const QString& text, QString* error);
bool writeFileBytes(const QString& path, const QByteArray& bytes, QString* error);

} // namespace platform
