#pragma once
// Reading and writing the files a test works on.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// The file's bytes, or "<unreadable>", which no test expects, when it cannot be read.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes the bytes to the file, replacing what it held, or fails the test.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}
