#pragma once
// The HTML standard's names, as the completion popup offers them: elements, the attributes of
// each element (global ones included), the keywords of enumerated attributes and the named
// character references. Read once from the tables compiled in from data/html/.

#include <QList>
#include <QString>
#include <QStringList>

namespace editor::html {

struct Attribute {
    QString name;
    bool boolean = false; // written as the name alone
};

struct Entity {
    QString name; // without "&" and ";"
    QString text; // the characters it stands for
};

// Every element name, sorted.
const QStringList& Elements();
// The attributes valid on an element (any case), its own and the global ones, sorted by name;
// only the global ones for an element the tables do not know.
QList<Attribute> AttributesOf(const QString& element);
// The keywords of an attribute on an element (any case), empty for one that is not enumerated.
QStringList ValuesOf(const QString& element, const QString& attribute);
// Every named character reference, sorted by name.
const QList<Entity>& Entities();

} // namespace editor::html
