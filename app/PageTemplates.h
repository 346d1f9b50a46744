#pragma once
// The pages the template chooser offers: one per picture button, each an HTML file installed
// beside the program (templates/ in the build, share/nordightml/templates when installed).

#include <QList>
#include <QString>
#include <QStringList>

class frmDocument;

namespace app {

struct PageTemplate {
    QString button;      // the chooser's picture button that gives it
    QString name;        // as the button reads
    QString description; // a line saying what it is
    QString file;        // its file in the templates folder
};

// The eight, in the order of the chooser's buttons.
const QList<PageTemplate>& PageTemplates();

// The folders looked in for the files, the first that has one wins: by default those beside
// the program's folder.
QStringList templateDirs();
QStringList templateDirsBeside(const QString& programDir);
void setTemplateDirs(const QStringList& dirs);

// The template's text with CR LF line ends, as the new-document skeleton has; false with the
// reason in *error when its file cannot be read.
bool ReadTemplate(const PageTemplate& page, QString* text, QString* error);

// Puts a template's text in place of the document's, as one undo step with its colouring, and
// gives the text the keys.
void WriteTemplate(frmDocument& doc, const QString& text);

} // namespace app
