#include "platform/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

namespace platform {

namespace {
DialogResponder& responder() {
    static DialogResponder r;
    return r;
}
} // namespace

void setDialogResponder(DialogResponder r) { responder() = std::move(r); }
bool hasDialogResponder() { return bool(responder()); }

void MsgBox(const QString& text, int icon, const QString& title, QWidget* parent) {
    if (responder()) {
        DialogRequest q;
        q.kind = DialogRequest::Message;
        q.text = text;
        q.title = title;
        q.icon = icon;
        responder()(q);
        return;
    }
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
    case vbCritical: i = QMessageBox::Critical; break;
    case vbQuestion: i = QMessageBox::Question; break;
    case vbExclamation: i = QMessageBox::Warning; break;
    case vbInformation: i = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(i, title, text, QMessageBox::Ok, parent);
    box.exec();
}

CommonDialog::CommonDialog() = default;
CommonDialog::~CommonDialog() = default;

QString CommonDialog::qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        // "*.*" means every file, with or without a dot in its name.
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        pattern.replace(u';', u' ');
        out << parts.at(i) + QStringLiteral(" (") + pattern + u')';
    }
    return out.join(QStringLiteral(";;"));
}

int CommonDialog::showFile(DialogRequest::Kind kind, QWidget* parent) {
    QString chosen;
    bool accepted = false;
    if (responder()) {
        DialogRequest q;
        q.kind = kind;
        q.title = DialogTitle;
        q.filter = Filter;
        q.flags = Flags;
        q.cancelError = CancelError;
        q.fileName = FileName;
        const DialogReply r = responder()(q);
        accepted = r.accepted;
        chosen = r.fileName;
    } else {
        QFileDialog dlg(parent, DialogTitle, QString(), qtFilter(Filter));
        dlg.setAcceptMode(kind == DialogRequest::Save ? QFileDialog::AcceptSave
                                                      : QFileDialog::AcceptOpen);
        dlg.setFileMode(kind == DialogRequest::Save ? QFileDialog::AnyFile
                                                    : QFileDialog::ExistingFile);
        // Saving replaces an existing file without asking, as callers expect.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!FileName.isEmpty())
            dlg.selectFile(FileName);
        accepted = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
        if (accepted)
            chosen = dlg.selectedFiles().constFirst();
    }
    if (!accepted || chosen.isEmpty()) {
        FileName.clear();
        return CancelError ? cdlCancel : 0;
    }
    FileName = chosen;
    return 0;
}

int CommonDialog::ShowOpen(QWidget* parent) { return showFile(DialogRequest::Open, parent); }
int CommonDialog::ShowSave(QWidget* parent) { return showFile(DialogRequest::Save, parent); }

int CommonDialog::ShowPrinter(QWidget* parent) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    bool accepted = false;
    bool selection = Flags & cdlPDSelection;
    if (responder()) {
        DialogRequest q;
        q.kind = DialogRequest::Printer;
        q.title = DialogTitle;
        q.flags = Flags;
        q.cancelError = CancelError;
        const DialogReply r = responder()(q);
        accepted = r.accepted;
        if (!r.printToFile.isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(r.printToFile);
        }
    } else {
        QPrintDialog dlg(printer.get(), parent);
        dlg.setWindowTitle(DialogTitle);
        QAbstractPrintDialog::PrintDialogOptions opts = dlg.options();
        if (Flags & cdlPDNoPageNums)
            opts &= ~QAbstractPrintDialog::PrintPageRange;
        opts |= QAbstractPrintDialog::PrintSelection;
        dlg.setOptions(opts);
        if (selection)
            dlg.setPrintRange(QAbstractPrintDialog::Selection);
        accepted = dlg.exec() == QDialog::Accepted;
        selection = dlg.printRange() == QAbstractPrintDialog::Selection;
    }
    if (!accepted)
        return CancelError ? cdlCancel : 0;
    m_printer = std::move(printer);
    m_selectionOnly = selection;
    return 0;
}

} // namespace platform
