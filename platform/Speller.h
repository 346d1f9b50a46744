#pragma once
// Spelling dictionaries: one checker per installed dictionary, shared by every window, and the
// user's own word list, which every dictionary accepts.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;
class QStringDecoder;
class QStringEncoder;

namespace platform {

class Speller {
public:
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    // The folders searched for NAME.aff and NAME.dic: those in $DICPATH (colon-separated)
    // first, then the system's.
    static QStringList dictionaryDirs();
    // The installed dictionary for a page's language ("de-DE", "de_DE", "en", "pt-BR"): the
    // exact region, else the language's own region (de_DE for "de"), else any region of the
    // language; "en_US" when none is installed or the language is empty.
    static QString dictionaryFor(const QString& lang);
    // The checker of an installed dictionary, loaded on first use; null when it is missing.
    static std::shared_ptr<Speller> get(const QString& dictionary);
    // Drops every loaded checker, so that the next get loads again from disk. For tests.
    static void unloadAll();

    // The user's word list: $XDG_DATA_HOME/NordigHTML/words.txt, one word a line.
    static QString userWordListPath();
    // Adds a word to the user's list, on disk and in every loaded checker. False when the list
    // could not be written (the word is still accepted for this run).
    static bool addUserWord(const QString& word);

    QString name() const { return m_name; }
    bool check(const QString& word);
    QStringList suggest(const QString& word);

private:
    Speller() = default;
    static std::unique_ptr<Speller> load(const QString& name, const QString& dir);
    std::string toDictionary(const QString& word, bool* ok) const;
    QString fromDictionary(const std::string& bytes) const;
    void addWord(const QString& word);

    QString m_name;
    std::unique_ptr<Hunspell> m_hunspell;
    bool m_utf8 = true;
    QString m_encoding; // a converter name, when the dictionary is not UTF-8
    QHash<QString, bool> m_results;
};

} // namespace platform
