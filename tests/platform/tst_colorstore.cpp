// Colours kept line by line: edits carry them along, paints overlay them and can be taken
// back, and a pass's paints layer in the order they were made.

#include "TestMain.h"
#include "platform/ColorStore.h"

using platform::ColorStore;
using platform::PaintLayers;

namespace {

// A pattern names each character's colour, lines split by '|' (a line's last character is its
// break): '.' unpainted, '0' colour 0, a letter its place in the alphabet.
int colourOf(QChar c) {
    if (c == u'.') return ColorStore::Unpainted;
    if (c.isDigit()) return c.digitValue();
    return c.unicode() - u'a' + 10;
}

QChar charOf(int colour) {
    if (colour == ColorStore::Unpainted) return u'.';
    if (colour < 10) return QChar(u'0' + colour);
    return QChar(u'a' + colour - 10);
}

void load(ColorStore& store, const QString& pattern) {
    std::vector<int> lengths;
    for (const QString& line : pattern.split(u'|'))
        lengths.push_back(int(line.size()));
    store.reset(lengths);
    std::vector<ColorStore::Run> runs;
    const QString flat = QString(pattern).remove(u'|');
    for (int i = 0; i < flat.size(); ++i)
        if (flat.at(i) != u'.') runs.push_back({i, i + 1, colourOf(flat.at(i))});
    store.paint(0, 0, runs);
}

QString dump(const ColorStore& store) {
    QString out;
    for (int line = 0; line < store.lineCount(); ++line) {
        if (line > 0) out += u'|';
        for (int col = 0; col < store.lineLength(line); ++col)
            out += charOf(store.colorAt(line, col));
    }
    return out;
}

// The start of the line holding pos.
std::pair<int, int> lineOf(const ColorStore& store, int pos) {
    int start = 0;
    for (int line = 0; line < store.lineCount(); ++line) {
        if (pos < start + store.lineLength(line)) return {line, start};
        start += store.lineLength(line);
    }
    return {store.lineCount() - 1, start};
}

} // namespace

class TestColorStore : public QObject {
    Q_OBJECT

private slots:
    void replace_data();
    void replace();
    void paintTakenBackAndRedone();
    void rangeColour();
    void layersKeepLaterPaintsOnTop();
};

void TestColorStore::replace_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("newLines"); // lengths of the lines now holding the change
    QTest::addColumn<QString>("after");    // empty: the change is refused
    QTest::newRow("insert inside a line") << "aab|cc" << 1 << 0 << 2 << "5"
                                          << "axxab|cc";
    QTest::newRow("insert a break") << "aab|cc" << 1 << 0 << 2 << "2,3"
                                    << "ax|xab|cc";
    QTest::newRow("remove across a break") << "aab|cc|dd" << 2 << 2 << 0 << "3"
                                           << "aac|dd";
    QTest::newRow("remove a break joins the lines") << "ab|cd|ee" << 1 << 1 << 0 << "3"
                                                    << "acd|ee";
    QTest::newRow("replace across three lines") << "ab|cd|ef|gh" << 1 << 4 << 1 << "3"
                                                << "axf|gh";
    QTest::newRow("everything") << "ab|c" << 0 << 3 << 2 << "2"
                                << "xx";
    QTest::newRow("at the end of the last line") << "ab|c" << 2 << 0 << 1 << "2"
                                                 << "ab|xc";
    QTest::newRow("lengths that do not add up") << "ab|cd" << 1 << 0 << 1 << "2"
                                                << "";
    QTest::newRow("position outside the text") << "ab" << 5 << 0 << 1 << "3"
                                               << "";
}

void TestColorStore::replace() {
    QFETCH(QString, before);
    QFETCH(int, pos);
    QFETCH(int, removed);
    QFETCH(int, added);
    QFETCH(QString, newLines);
    QFETCH(QString, after);
    ColorStore store;
    load(store, before);
    std::vector<int> lengths;
    for (const QString& n : newLines.split(u','))
        lengths.push_back(n.toInt());
    const auto [line, start] = lineOf(store, std::min(pos, store.totalLength() - 1));
    const bool done = store.replace(line, start, pos, removed, added, colourOf(u'x'), lengths);
    QCOMPARE(done, !after.isEmpty());
    QCOMPARE(dump(store), after.isEmpty() ? before : after);
    int total = 0;
    for (int i = 0; i < store.lineCount(); ++i)
        total += store.lineLength(i);
    QCOMPARE(store.totalLength(), total);
}

void TestColorStore::paintTakenBackAndRedone() {
    ColorStore store;
    load(store, "....|....|...");
    for (int i = 0; i < store.lineCount(); ++i)
        store.markShown(i);
    std::vector<ColorStore::Saved> saved =
        store.paint(0, 0, {{1, 3, colourOf(u'r')}, {3, 6, colourOf(u'g')}});
    QCOMPARE(dump(store), QString(".rrg|gg..|..."));
    QCOMPARE(int(saved.size()), 2); // only the lines that changed
    QVERIFY(!store.shown(0) && !store.shown(1) && store.shown(2));
    // The same paint again changes nothing.
    QVERIFY(store.paint(0, 0, {{1, 3, colourOf(u'r')}, {3, 6, colourOf(u'g')}}).empty());
    store.exchange(saved);
    QCOMPARE(dump(store), QString("....|....|..."));
    store.exchange(saved);
    QCOMPARE(dump(store), QString(".rrg|gg..|..."));
    // A walk may start on a line before the first run; a run past the end is cut there.
    store.paint(0, 0, {{10, 40, colourOf(u'b')}});
    QCOMPARE(dump(store), QString(".rrg|gg..|..b"));
}

void TestColorStore::rangeColour() {
    ColorStore store;
    load(store, "..00|aab");
    QCOMPARE(store.rangeColor(0, 0, 0, 4), 0); // unpainted reads as colour 0
    QCOMPARE(store.rangeColor(0, 0, 3, 6), ColorStore::Mixed);
    QCOMPARE(store.rangeColor(1, 4, 4, 6), colourOf(u'a'));
    QCOMPARE(store.rangeColor(0, 0, 2, 2), ColorStore::NoColor);
}

void TestColorStore::layersKeepLaterPaintsOnTop() {
    PaintLayers layers;
    layers.add(0, 10, 1);
    layers.add(2, 4, 2);
    layers.add(6, 8, 3);
    layers.add(8, 9, 1); // joins the tag colour it continues
    layers.add(9, 9, 4); // empty: nothing
    layers.add(1, 3, 5); // behind the latest paint: a layer of its own
    layers.add(12, 14, 5);
    QCOMPARE(int(layers.layers().size()), 2);
    ColorStore store;
    store.reset({16});
    for (const auto& layer : layers.layers())
        store.paint(0, 0, layer);
    QCOMPARE(dump(store), QString("1552113311..55.."));
    // Flattened, the layers paint the same in one walk.
    ColorStore once;
    once.reset({16});
    once.paint(0, 0, layers.flattened());
    QCOMPARE(dump(once), dump(store));
    // A whole range under later paints: what the later ones leave shows through.
    PaintLayers over;
    over.add(0, 16, 7);
    over.add(0, 2, 1);
    over.add(5, 9, 2);
    over.add(3, 4, 3);
    over.add(14, 20, 4);
    ColorStore flat;
    flat.reset({16});
    flat.paint(0, 0, over.flattened());
    QCOMPARE(dump(flat), QString("1173722227777744"));
    const std::vector<ColorStore::Run> runs = over.flattened();
    for (size_t i = 1; i < runs.size(); ++i)
        QVERIFY(runs[i - 1].to <= runs[i].from);
}

NORDIG_TEST_MAIN(TestColorStore)
#include "tst_colorstore.moc"
