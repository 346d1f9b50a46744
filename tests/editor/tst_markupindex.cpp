// The markup index kept in step with edits: after each edit of a table, the items patched in
// place are the items a fresh scan of the same text finds.

#include "TestMain.h"
#include "editor/MarkupIndex.h"

#include <QTextCursor>
#include <QTextDocument>

using editor::MarkupIndex;

namespace {

// One line per item: where it lies, its name and kind.
QStringList described(MarkupIndex& index, const QTextDocument& doc) {
    QStringList out;
    for (const MarkupIndex::Item& it : index.items()) {
        QString name;
        for (int i = 0; i < it.nameLength; ++i)
            name += doc.characterAt(it.nameStart + i);
        out << QStringLiteral("%1-%2 %3 %4 %5")
                   .arg(it.start)
                   .arg(it.end)
                   .arg(name)
                   .arg(int(it.kind))
                   .arg(it.rawText);
    }
    return out;
}

} // namespace

class TestMarkupIndex : public QObject {
    Q_OBJECT
private slots:
    void editsKeepTheItemsAFreshScanFinds_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("added");
        QTest::newRow("a letter after a lone <") << "<" << 1 << 0 << "s";
        QTest::newRow("a letter after </") << "<b>x</" << 6 << 0 << "b";
        QTest::newRow("the second dash of a comment") << "<!-x" << 3 << 0 << "-";
        QTest::newRow("the space after < taken out") << "a < s> b" << 3 << 1 << "";
        QTest::newRow("> ending a tag") << "<p>a<s" << 6 << 0 << ">";
        QTest::newRow("a closing tag put after") << "<s>" << 3 << 0 << "</s>";
        QTest::newRow("a tag's name made no name") << "<p>x<i>y</i>" << 5 << 0 << " ";
        QTest::newRow("a letter after < in a script") << "<script><</script>" << 9 << 0 << "s";
        QTest::newRow("after a tag that just ended") << "<b><" << 4 << 0 << "i";
    }
    void editsKeepTheItemsAFreshScanFinds() {
        QFETCH(QString, before);
        QFETCH(int, at);
        QFETCH(int, removed);
        QFETCH(QString, added);
        QTextDocument doc;
        doc.documentLayout(); // edits are signalled only once the document has a layout
        doc.setPlainText(before);
        MarkupIndex patched([&doc] { return &doc; });
        patched.items();
        QTextCursor c(&doc);
        c.setPosition(at);
        c.setPosition(at + removed, QTextCursor::KeepAnchor);
        c.insertText(added);
        MarkupIndex fresh([&doc] { return &doc; });
        QCOMPARE(described(patched, doc), described(fresh, doc));
    }
};

NORDIG_TEST_MAIN(TestMarkupIndex)
#include "tst_markupindex.moc"
