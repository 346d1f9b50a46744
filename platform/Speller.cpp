/*
 * Checks spelling and offers suggestions with Hunspell dictionaries, extended by the user's own
 * words. dictionaryFor turns a language tag into a dictionary name, and get loads that dictionary
 * once and shares it among callers. Words are converted to the dictionary's encoding on the way
 * in, and suggestions back on the way out. The loaded checkers and the user's word list are shared
 * by the whole program: addUserWord updates both and the file, and unloadAll drops both, so that
 * the next get reads them from disk again.
 */
#include "platform/Speller.h"

#include "platform/PrivateFiles.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <hunspell.hxx>
#include <map>

namespace platform {

namespace {

// Checkers by dictionary name. Callers share ownership, so one still in use outlives unloadAll,
// though addUserWord no longer reaches it.
std::map<QString, std::shared_ptr<Speller>>& loaded() {
    static std::map<QString, std::shared_ptr<Speller>> checkers;
    return checkers;
}

// The user's words, read from disk once per load of the checkers.
QStringList* s_userWords = nullptr;

const QStringList& userWords() {
    // A null pointer means not read yet. A missing file leaves an empty list, which is not looked
    // for again until unloadAll.
    if (!s_userWords) {
        s_userWords = new QStringList;
        QFile f(Speller::userWordListPath());
        if (f.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
            for (const QString& line : lines)
                if (const QString w = line.trimmed(); !w.isEmpty()) s_userWords->append(w);
        }
    }
    return *s_userWords;
}

// A dictionary's SET line names its encoding in the checker's own spelling.
QString converterName(QString set) {
    set = set.trimmed();
    // "ISO8859-15" becomes "ISO-8859-15", and below "microsoft-cp1251" becomes "windows-1251".
    if (set.startsWith(QLatin1String("ISO8859-"), Qt::CaseInsensitive))
        return QStringLiteral("ISO-8859-") + set.mid(8);
    if (set.startsWith(QLatin1String("microsoft-cp"), Qt::CaseInsensitive))
        return QStringLiteral("windows-") + set.mid(12);
    return set;
}

// A dictionary counts only when both its rules (.aff) and its words (.dic) are there.
bool installed(const QString& dir, const QString& name) {
    return QFileInfo::exists(dir + u'/' + name + QStringLiteral(".aff")) &&
           QFileInfo::exists(dir + u'/' + name + QStringLiteral(".dic"));
}

QString dirOf(const QString& name) {
    for (const QString& dir : Speller::dictionaryDirs())
        if (installed(dir, name)) return dir;
    return {};
}

} // namespace

Speller::~Speller() = default;

// The order is the priority: dirOf takes the first match, so a directory in DICPATH wins over the
// system ones.
QStringList Speller::dictionaryDirs() {
    QStringList dirs;
    for (const QString& d : qEnvironmentVariable("DICPATH").split(u':', Qt::SkipEmptyParts))
        dirs << d;
    dirs << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell")
         << QStringLiteral("/usr/share/myspell/dicts");
    return dirs;
}

// "de-at" tries de_AT, then de_DE, then the first installed de_ dictionary by directory and name.
// The en_US fallback is returned without a look at the disk, so get may still give nullptr for it.
QString Speller::dictionaryFor(const QString& lang) {
    const QString fallback = QStringLiteral("en_US");
    QString tag = lang.trimmed();
    tag.replace(u'-', u'_');
    const QStringList parts = tag.split(u'_', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return fallback;
    const QString language = parts.at(0).toLower();
    if (parts.size() > 1) {
        const QString exact = language + u'_' + parts.at(1).toUpper();
        if (!dirOf(exact).isEmpty()) return exact;
    }
    const QString own = language + u'_' + language.toUpper();
    if (!dirOf(own).isEmpty()) return own;
    QStringList any;
    for (const QString& dir : dictionaryDirs())
        for (const QString& aff :
             QDir(dir).entryList({language + QStringLiteral("_*.aff")}, QDir::Files, QDir::Name))
            if (const QString name = aff.chopped(4); installed(dir, name)) any << name;
    return any.isEmpty() ? fallback : any.first();
}

std::unique_ptr<Speller> Speller::load(const QString& name, const QString& dir) {
    const QByteArray aff = QFile::encodeName(dir + u'/' + name + QStringLiteral(".aff"));
    const QByteArray dic = QFile::encodeName(dir + u'/' + name + QStringLiteral(".dic"));
    std::unique_ptr<Speller> s(new Speller);
    s->m_name = name;
    s->m_hunspell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
    const QString set = converterName(QString::fromStdString(s->m_hunspell->get_dict_encoding()));
    // UTF-8 dictionaries bypass the converters altogether; m_encoding is set only for the others.
    s->m_utf8 = set.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    if (!s->m_utf8) {
        // A converter the toolkit lacks leaves Latin-1, which at least keeps ASCII words right.
        s->m_encoding = QStringEncoder(set.toLatin1().constData()).isValid()
                            ? set
                            : QStringLiteral("ISO-8859-1");
    }
    // Has to come last, because addWord needs the checker and the encoding settled above.
    for (const QString& w : userWords())
        s->addWord(w);
    return s;
}

std::shared_ptr<Speller> Speller::get(const QString& dictionary) {
    auto& checkers = loaded();
    if (auto it = checkers.find(dictionary); it != checkers.end()) return it->second;
    const QString dir = dirOf(dictionary);
    // A miss is not remembered, so a dictionary installed later is found by the next call.
    if (dir.isEmpty()) return nullptr;
    std::shared_ptr<Speller> s = load(dictionary, dir);
    checkers[dictionary] = s;
    return s;
}

void Speller::unloadAll() {
    loaded().clear();
    delete s_userWords;
    s_userWords = nullptr;
}

QString Speller::userWordListPath() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path counts as unset, as the XDG base directory rules ask.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base) + QStringLiteral("/NordigHTML/words.txt");
}

// The file holds one word a line, so a word with a line break inside is refused. After that check,
// false means only that the file was not written; the word already counts in the loaded checkers.
bool Speller::addUserWord(const QString& word) {
    const QString w = word.trimmed();
    if (w.isEmpty() || w.contains(u'\n')) return false;
    // Makes sure the list is read before it is used and the whole file rewritten from it;
    // otherwise s_userWords could be null.
    userWords();
    if (!s_userWords->contains(w)) s_userWords->append(w);
    for (auto& [name, s] : loaded())
        s->addWord(w);
    const QString path = userWordListPath();
    QString error;
    if (!ensureOwnPrivateDir(QFileInfo(path).path(), &error)) return false;
    return writePrivateFile(path, (s_userWords->join(u'\n') + u'\n').toUtf8(), &error);
}

std::string Speller::toDictionary(const QString& word, bool* ok) const {
    *ok = true;
    if (m_utf8) return word.toStdString();
    QStringEncoder enc(m_encoding.toLatin1().constData());
    // encode returns a lazy result, and storing it as a QByteArray runs the conversion. hasError
    // tells nothing about this word before that.
    const QByteArray bytes = enc.encode(word);
    // A character the dictionary's encoding cannot hold is no word of its language.
    if (enc.hasError()) *ok = false;
    return bytes.toStdString();
}

QString Speller::fromDictionary(const std::string& bytes) const {
    if (m_utf8) return QString::fromStdString(bytes);
    QStringDecoder dec(m_encoding.toLatin1().constData());
    return dec.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

void Speller::addWord(const QString& word) {
    // Cached answers may be out of date now: the added word itself could be stored as wrong.
    m_results.clear();
    bool ok = false;
    const std::string w = toDictionary(word, &ok);
    if (ok) m_hunspell->add(w);
}

bool Speller::check(const QString& word) {
    if (auto it = m_results.constFind(word); it != m_results.cend()) return *it;
    bool ok = false;
    const std::string w = toDictionary(word, &ok);
    // A word the encoding cannot hold is wrong without asking Hunspell, and that answer is cached
    // too.
    const bool right = ok && m_hunspell->spell(w);
    // Pages repeat their words: the checker is asked about each one once.
    if (m_results.size() > 200000) m_results.clear();
    m_results.insert(word, right);
    return right;
}

QStringList Speller::suggest(const QString& word) {
    bool ok = false;
    const std::string w = toDictionary(word, &ok);
    QStringList out;
    // A word that cannot be encoded gets no suggestions rather than ones for a damaged spelling.
    if (!ok) return out;
    for (const std::string& s : m_hunspell->suggest(w))
        out << fromDictionary(s);
    return out;
}

} // namespace platform
