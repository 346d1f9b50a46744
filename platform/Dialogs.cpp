/*
 * Puts messages, questions and the choice of a file, printer or colour to the user, or to the
 * responder when one is set; which of the two is decided anew at each call. Messages have a stage
 * of their own: while a GatheredMessages is alive they collect in file-wide state, and the end of
 * the outermost one joins them and shows them the way a direct message is shown. Messages and
 * questions are shortened before a box or the responder sees them. CommonDialog carries settings
 * in and results out through its own fields, and replaces its printer only when a printer dialog
 * is accepted.
 */
#include "platform/Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>
#include <utility>

namespace platform {

namespace {
// A function-local static is built on first use, so a responder can be set at any point of
// start-up.
DialogResponder& responder() {
    static DialogResponder r;
    return r;
}
} // namespace

void setDialogResponder(DialogResponder r) {
    responder() = std::move(r);
}
bool hasDialogResponder() {
    return bool(responder());
}

namespace {

// Whole values are compared, so an icon number combined with any other bit gets no icon.
QMessageBox::Icon boxIcon(int icon) {
    switch (icon) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton boxButton(Answer a) {
    switch (a) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Save:
        return QMessageBox::Save;
    case Answer::Discard:
        return QMessageBox::Discard;
    case Answer::Restore:
    case Answer::None:
        break;
    }
    return QMessageBox::NoButton;
}

// The box has no standard button for every answer: those without one get a button of their own.
QAbstractButton* addAnswerButton(QMessageBox& box, Answer a) {
    // The box owns the button it returns. Answer::None gives null, which Ask has to cope with.
    if (const QMessageBox::StandardButton b = boxButton(a); b != QMessageBox::NoButton)
        return box.addButton(b);
    if (a == Answer::Restore)
        return box.addButton(QStringLiteral("&Restore"), QMessageBox::AcceptRole);
    return nullptr;
}

} // namespace

namespace {

constexpr qsizetype MaxLineLength = 200;
constexpr qsizetype MaxLines = 30;
const QString Ellipsis = QStringLiteral("\u2026");

// Cut at a character boundary: never between the halves of a surrogate pair.
qsizetype headEnd(const QString& s, qsizetype n) {
    return n > 0 && n < s.size() && s.at(n).isLowSurrogate() ? n - 1 : n;
}
qsizetype tailStart(const QString& s, qsizetype n) {
    return n > 0 && n < s.size() && s.at(n).isLowSurrogate() ? n + 1 : n;
}

QString elideLine(const QString& line) {
    if (line.size() <= MaxLineLength) return line;
    // The ellipsis takes one place and each end 99: a line of 250 keeps units 0 to 98 and 151 to
    // 249, 199 in all. A surrogate pair at a cut is dropped whole, so the result only gets shorter
    // and eliding it again changes nothing.
    const qsizetype keep = (MaxLineLength - 1) / 2;
    return line.left(headEnd(line, keep)) + Ellipsis +
           line.mid(tailStart(line, line.size() - keep));
}

struct Gathered {
    QString text;
    int icon = 0;
    QString title;
    // The parent may be destroyed while its message waits; the pointer then reads null and the box
    // opens without a parent.
    QPointer<QWidget> parent;
};

// How many GatheredMessages are alive, as they may be nested.
int s_gathering = 0;
QList<Gathered> s_gathered;
// Counts the messages that were not kept as well, so that the closing line can say how many are
// left out.
qsizetype s_gatheredCount = 0;
// The gathered messages shown at most, the rest counted.
constexpr qsizetype MaxGathered = 8;

void showMessage(const QString& text, int icon, const QString& title, QWidget* parent) {
    // Gathered messages were each shortened already, but joined they can exceed the line limit
    // again.
    const QString shown = ElideForMessage(text);
    const QString caption = elideLine(title);
    if (responder()) {
        DialogRequest q;
        q.kind = DialogRequest::Message;
        q.text = shown;
        q.title = caption;
        q.icon = icon;
        responder()(q);
        return;
    }
    QMessageBox box(boxIcon(icon), caption, shown, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

QString ElideForMessage(const QString& text) {
    QStringList lines = text.split(u'\n');
    if (lines.size() > MaxLines) {
        // 31 lines become the first 29 and a line holding just the ellipsis, 30 in all. Cutting
        // first also spares eliding lines that are dropped.
        lines.resize(MaxLines - 1);
        lines << Ellipsis;
    }
    for (QString& l : lines)
        l = elideLine(l);
    return lines.join(u'\n');
}

GatheredMessages::GatheredMessages() {
    ++s_gathering;
}

GatheredMessages::~GatheredMessages() {
    // Only the outermost object goes on. The count is already zero when the box opens, so a MsgBox
    // call made meanwhile shows directly.
    if (--s_gathering > 0 || s_gathered.isEmpty()) return;
    // Taken before the box shows: a message given while it is up is a new one.
    const QList<Gathered> messages = std::exchange(s_gathered, {});
    const qsizetype count = std::exchange(s_gatheredCount, 0);
    QStringList texts;
    for (const Gathered& m : messages)
        texts << m.text;
    // With 11 messages given and 8 kept, the last paragraph reports 3 more.
    if (count > messages.size())
        texts << QStringLiteral("%1 more could not be shown here.").arg(count - messages.size());
    // One box has one icon, title and parent: those of the earliest message. The list cannot be
    // empty after the check above.
    const Gathered& first = messages.constFirst();
    showMessage(texts.join(QStringLiteral("\n\n")), first.icon, first.title, first.parent);
}

void MsgBox(const QString& text, int icon, const QString& title, QWidget* parent) {
    if (s_gathering > 0) {
        // The count goes up even when the message is not kept. Shortening here bounds what waits
        // in memory, however long the texts are.
        if (++s_gatheredCount <= MaxGathered)
            s_gathered.append({ElideForMessage(text), icon, title, parent});
        return;
    }
    showMessage(text, icon, title, parent);
}

Answer Ask(const QString& text, const QString& title, const QList<Answer>& buttons,
           Answer defaultButton, int icon, QWidget* parent) {
    // The answer when no button was chosen: Yes, No and Cancel give Cancel, Yes and No give No,
    // and a lone Ok with Ok as default gives Ok.
    const Answer closed = buttons.contains(Answer::Cancel) ? Answer::Cancel
                          : buttons.contains(Answer::No)   ? Answer::No
                                                           : defaultButton;
    const QString elided = ElideForMessage(text);
    const QString caption = elideLine(title);
    if (responder()) {
        DialogRequest q;
        q.kind = DialogRequest::Question;
        q.text = elided;
        q.title = caption;
        q.icon = icon;
        q.buttons = buttons;
        q.defaultButton = defaultButton;
        const Answer a = responder()(q).answer;
        // A reply that names no offered button counts as closing the box: Save in answer to Yes
        // and No gives No.
        return a == Answer::None ? defaultButton : buttons.contains(a) ? a : closed;
    }
    QMessageBox box(boxIcon(icon), caption, elided, QMessageBox::NoButton, parent);
    QList<std::pair<Answer, QAbstractButton*>> shown;
    // Each button is remembered with its answer, since Restore has no standard button to be
    // recognised by afterwards.
    for (Answer a : buttons)
        shown.append({a, addAnswerButton(box, a)});
    auto buttonFor = [&shown](Answer a) -> QAbstractButton* {
        for (const auto& [answer, button] : shown)
            if (answer == a) return button;
        return nullptr;
    };
    box.setDefaultButton(qobject_cast<QPushButton*>(buttonFor(defaultButton)));
    // Escape and the window's close button then act as this button, in agreement with the value
    // returned below.
    box.setEscapeButton(buttonFor(closed));
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    // The test for null matters: a null button in the list would otherwise match a box closed
    // without a click.
    for (const auto& [answer, button] : shown)
        if (clicked && button == clicked) return answer;
    return closed;
}

// Defined here, where QPrinter is a complete type, because the unique_ptr member needs that to
// delete it; the header only declares the class.
CommonDialog::CommonDialog() = default;
CommonDialog::~CommonDialog() = default;

QString CommonDialog::qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Steps over pairs and ignores a last part without a partner. "Pages|*.htm;*.html|All|*.*"
    // becomes "Pages (*.htm *.html);;All (*)".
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
        // The responder gets the filter as the caller set it, not in Qt's form.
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
        if (!FileName.isEmpty()) dlg.selectFile(FileName);
        accepted = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
        if (accepted) chosen = dlg.selectedFiles().constFirst();
    }
    // An accepted dialog without a path counts as cancelled. Clearing FileName is what lets a
    // caller with CancelError off tell a cancel from a choice, as both return 0.
    if (!accepted || chosen.isEmpty()) {
        FileName.clear();
        return CancelError ? cdlCancel : 0;
    }
    FileName = chosen;
    return 0;
}

int CommonDialog::ShowOpen(QWidget* parent) {
    return showFile(DialogRequest::Open, parent);
}
int CommonDialog::ShowSave(QWidget* parent) {
    return showFile(DialogRequest::Save, parent);
}

int CommonDialog::ShowPrinter(QWidget* parent) {
    // The dialog sets up this new printer in place, so a cancel leaves the earlier printer and its
    // selection setting untouched.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    bool accepted = false;
    // With a responder the flag alone decides this; the real dialog starts from it and then
    // reports the user's own choice.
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
        if (Flags & cdlPDNoPageNums) opts &= ~QAbstractPrintDialog::PrintPageRange;
        // The selection choice is offered even without the flag, which only decides whether it
        // starts out chosen.
        opts |= QAbstractPrintDialog::PrintSelection;
        dlg.setOptions(opts);
        if (selection) dlg.setPrintRange(QAbstractPrintDialog::Selection);
        accepted = dlg.exec() == QDialog::Accepted;
        selection = dlg.printRange() == QAbstractPrintDialog::Selection;
    }
    if (!accepted) return CancelError ? cdlCancel : 0;
    // This destroys the previous printer, so pointers got earlier from printer() must not be used
    // after a successful call.
    m_printer = std::move(printer);
    m_selectionOnly = selection;
    return 0;
}

QString ChooseColor(const QString& initial, const QString& title, QWidget* parent) {
    // Starts out invalid and stays so on a cancel; a reply QColor cannot read is invalid too, and
    // both end as an empty text.
    QColor chosen;
    if (responder()) {
        DialogRequest q;
        q.kind = DialogRequest::Color;
        q.title = title;
        q.color = initial;
        const DialogReply r = responder()(q);
        if (r.accepted) chosen = QColor(r.color);
    } else {
        chosen = QColorDialog::getColor(QColor(initial), parent, title);
    }
    // Brings any readable form to one: "red" comes back as "#ff0000", and transparency is dropped.
    return chosen.isValid() ? chosen.name(QColor::HexRgb) : QString();
}

} // namespace platform
