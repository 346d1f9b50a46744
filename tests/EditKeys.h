#pragma once
// A short script of edits, for the text-box tests: R Return, B Backspace, D Delete, U undo,
// P paste, T the selection replaced by "x\r\ny"; any other character is typed as a key.

#include "platform/RichTextBox.h"

#include <QtTest>

inline void typeKeys(platform::RichTextBox& rtf, const QString& keys) {
    for (const QChar k : keys) {
        if (k == u'R')
            QTest::keyClick(&rtf, Qt::Key_Return);
        else if (k == u'B')
            QTest::keyClick(&rtf, Qt::Key_Backspace);
        else if (k == u'D')
            QTest::keyClick(&rtf, Qt::Key_Delete);
        else if (k == u'U')
            rtf.undo();
        else if (k == u'P')
            rtf.paste();
        else if (k == u'T')
            rtf.setSelText(QStringLiteral("x\r\ny"));
        else
            QTest::keyClick(&rtf, k.toLatin1());
    }
}
