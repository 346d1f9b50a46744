/*
 * Loads four word lists from the program's resources into one Tables object and answers the
 * lookups from it. The first lookup builds the object through readLines, and later ones reuse it.
 * Elements and Entities hand out references into it, while AttributesOf and ValuesOf return lists
 * of their own, joined or chosen from an element's entry and the "*" entry.
 */
#include "editor/HtmlData.h"

#include <QFile>
#include <QHash>
#include <algorithm>

// The tables live in the program's resources (data/html/html.qrc); the library holding them
// is static, so its resources are brought in by name before the first read.
static void initHtmlResources() {
    // The macro declares a function by name and must be used outside any namespace, which is why
    // this helper stands at file level.
    Q_INIT_RESOURCE(html);
}

namespace editor::html {

namespace {

QStringList readLines(const QString& name) {
    static const bool initialised = (initHtmlResources(), true);
    (void)initialised;
    QFile f(QStringLiteral(":/html/") + name);
    // A table that cannot be opened reads as empty, so lookups find nothing in it.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

struct Tables {
    QStringList elements;
    // "*" holds the global attributes; a name ending in "!" is a boolean attribute.
    QHash<QString, QList<Attribute>> attributes;
    // "element attribute" (element "*": on any element) to its keywords.
    QHash<QString, QStringList> values;
    QList<Entity> entities;

    Tables() {
        elements = readLines(QStringLiteral("elements.txt"));
        for (const QString& line : readLines(QStringLiteral("attributes.txt"))) {
            QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            if (words.isEmpty()) continue;
            const QString element = words.takeFirst();
            // operator[] makes the list on first use, so a second line for the same element adds
            // to it.
            QList<Attribute>& list = attributes[element];
            for (const QString& w : words) {
                const bool boolean = w.endsWith(u'!');
                list.append({boolean ? w.chopped(1) : w, boolean});
            }
        }
        for (const QString& line : readLines(QStringLiteral("values.txt"))) {
            QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            // A line needs an element, an attribute and at least one keyword: "input type text
            // radio" gives the key "input type" with text and radio.
            if (words.size() < 3) continue;
            const QString key = words.at(0) + u' ' + words.at(1);
            values.insert(key, words.mid(2));
        }
        for (const QString& line : readLines(QStringLiteral("entities.txt"))) {
            const qsizetype space = line.indexOf(u' ');
            if (space <= 0) continue;
            QString text;
            // The codes are hexadecimal, joined by commas when a name stands for several
            // characters: "amp 26" gives "&".
            for (const QString& hex : line.mid(space + 1).split(u',')) {
                const char32_t code = hex.toUInt(nullptr, 16);
                text += QString::fromUcs4(&code, 1);
            }
            entities.append({line.left(space), text});
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

} // namespace

const QStringList& Elements() {
    return tables().elements;
}

QList<Attribute> AttributesOf(const QString& element) {
    const Tables& t = tables();
    const QString key = element.toLower();
    QList<Attribute> out = t.attributes.value(QStringLiteral("*"));
    if (key != u"*") out += t.attributes.value(key);
    std::sort(out.begin(), out.end(),
              [](const Attribute& a, const Attribute& b) { return a.name < b.name; });
    // unique drops only neighbours, so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Attribute& a, const Attribute& b) { return a.name == b.name; }),
              out.end());
    return out;
}

QStringList ValuesOf(const QString& element, const QString& attribute) {
    const Tables& t = tables();
    const QString name = attribute.toLower();
    const auto own = t.values.constFind(element.toLower() + u' ' + name);
    // An element's own keywords replace the "*" ones; the two are not merged.
    if (own != t.values.constEnd()) return *own;
    return t.values.value(QStringLiteral("* ") + name);
}

const QList<Entity>& Entities() {
    return tables().entities;
}

} // namespace editor::html
