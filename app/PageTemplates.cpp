/*
 * Holds the fixed table of page templates, finds a template's file in a list of folders and puts
 * its text into a document. Reading and writing are separate steps: ReadTemplate gives the text or
 * a reason for failing, and WriteTemplate then replaces the document's content without touching
 * the disk. The folders come from the program's location unless setTemplateDirs has chosen others,
 * a choice that holds for the whole process.
 */
#include "app/PageTemplates.h"

#include "colour/ColorCode.h"
#include "editor/frmDocument.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace app {

namespace {
// No value means that nothing was chosen and the default folders apply. An empty list is a choice
// too: no folder is searched, and every template counts as not installed.
std::optional<QStringList>& chosenDirs() {
    static std::optional<QStringList> dirs;
    return dirs;
}
} // namespace

const QList<PageTemplate>& PageTemplates() {
    static const QList<PageTemplate> pages = {
        {QStringLiteral("cmdBlank"), QStringLiteral("Blank Page"),
         QStringLiteral("An empty HTML5 page, its head filled in."), QStringLiteral("blank.html")},
        {QStringLiteral("cmdFeedBack"), QStringLiteral("Feed Back"),
         QStringLiteral("A feedback form: name, e-mail, topic and message."),
         QStringLiteral("feedback.html")},
        {QStringLiteral("cmdGlossary"), QStringLiteral("Glossary"),
         QStringLiteral("A glossary: terms and what they mean, as a description list."),
         QStringLiteral("glossary.html")},
        {QStringLiteral("cmdContents"), QStringLiteral("Contents"),
         QStringLiteral("A contents page: a navigation list leading to its sections."),
         QStringLiteral("contents.html")},
        {QStringLiteral("cmdSecurity"), QStringLiteral("Security"),
         QStringLiteral("A privacy and security page: what is collected and how it is kept."),
         QStringLiteral("security.html")},
        {QStringLiteral("cmdContact"), QStringLiteral("Contact"),
         QStringLiteral("A contact page: an address and a message form."),
         QStringLiteral("contact.html")},
        {QStringLiteral("cmdFAQ"), QStringLiteral("F. A. Q."),
         QStringLiteral("A questions page: each answer folded under its question."),
         QStringLiteral("faq.html")},
        {QStringLiteral("CmdService"), QStringLiteral("Services"),
         QStringLiteral("A services page: what is offered, one card each."),
         QStringLiteral("services.html")},
    };
    return pages;
}

QStringList templateDirs() {
    if (chosenDirs()) return *chosenDirs();
    return templateDirsBeside(QCoreApplication::applicationDirPath());
}

// The build's folder comes first. If the constant were "../data", the program folder "/opt/p/bin"
// would give "/opt/p/bin/templates" and then "/opt/p/data", cleanPath resolving the "..".
QStringList templateDirsBeside(const QString& programDir) {
    // NORDIG_TEMPLATES_FROM_PROGRAM: the installed folder relative to the installed program's.
    return {programDir + QStringLiteral("/templates"),
            QDir::cleanPath(programDir + u'/' + QStringLiteral(NORDIG_TEMPLATES_FROM_PROGRAM))};
}

void setTemplateDirs(const QStringList& dirs) {
    chosenDirs() = dirs;
}

// A folder without the file is passed over, but a file that is found and cannot be read ends the
// search: later folders are not tried. *text is set only on success.
bool ReadTemplate(const PageTemplate& page, QString* text, QString* error) {
    for (const QString& dir : templateDirs()) {
        const QString path = QDir(dir).filePath(page.file);
        if (!QFileInfo(path).isFile()) continue;
        QByteArray bytes;
        if (!platform::readFileBytes(path, &bytes, error)) return false;
        QString t = QString::fromUtf8(bytes);
        // Pairs are reduced to LF first, or the next step would turn CR LF into CR CR LF.
        // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\n', QStringLiteral("\r\n"));
        *text = t;
        return true;
    }
    if (error) *error = QStringLiteral("The template %1 is not installed").arg(page.file);
    return false;
}

void WriteTemplate(frmDocument& doc, const QString& text) {
    platform::RichTextBox& rtf = *doc.rtfText;
    {
        // Lives through both the new text and its colouring, and ends with the braces, before the
        // focus moves.
        platform::WholeTextReplacement step(rtf);
        rtf.setText(text);
        ColorCode::ColorDocument(rtf, doc.PrgBar);
    }
    doc.FocusShown();
}

} // namespace app
