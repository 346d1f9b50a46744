#pragma once
// The common file-open, file-save and printer dialogs, and message boxes.
// Tests answer every dialog and read every message box through one seam, the responder;
// without one, the real Qt dialogs are shown.

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace platform {

// The buttons of a question.
enum class Answer { None, Ok, Cancel, Yes, No, Save, Discard, Restore };

struct DialogRequest {
    enum Kind { Open, Save, Printer, Message, Question, Color } kind = Open;
    QString title;
    QString filter; // "description|pattern|..." as the caller set it
    int flags = 0;
    bool cancelError = false;
    QString fileName;      // the dialog's file name before it is shown
    QString text;          // message text
    int icon = 0;          // message icon (MsgIcon)
    QList<Answer> buttons; // a question's buttons, in order
    Answer defaultButton = Answer::None;
    QString color{}; // colour dialog: the colour it starts from, "#rrggbb"
};

struct DialogReply {
    bool accepted = false;
    QString fileName;             // file dialogs: the chosen path
    QString printToFile;          // printer dialog: print to this PDF file instead of a device
    Answer answer = Answer::None; // a question's button; None takes its default button
    QString color{};              // colour dialog: the chosen colour, any form QColor reads
};

using DialogResponder = std::function<DialogReply(const DialogRequest&)>;
// Tests only. Pass an empty function to go back to the real dialogs.
void setDialogResponder(DialogResponder responder);
bool hasDialogResponder();

enum MsgIcon {
    vbNoIcon = 0,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64
};

// A message box with an OK button, an icon and a title. Long lines (a path of any length) are
// shortened in their middle and long texts cut, so that every box stays small (ElideForMessage).
void MsgBox(const QString& text, int icon, const QString& title, QWidget* parent = nullptr);

// The text a message box shows: each line at most 200 characters, its middle given way to "…",
// and at most 30 lines. Titles are shortened to one such line.
QString ElideForMessage(const QString& text);

// While one is alive, MsgBox keeps its messages instead of showing them, and the last one to go
// shows them as one message: the first few, then how many more there were. Questions (Ask) are
// asked at once as ever.
class GatheredMessages {
public:
    GatheredMessages();
    ~GatheredMessages();
    GatheredMessages(const GatheredMessages&) = delete;
    GatheredMessages& operator=(const GatheredMessages&) = delete;
};

// A question with the buttons given, its text and title shortened as MsgBox's; defaultButton
// takes Enter; closing the box answers Cancel when it is one of the buttons, else No, else the
// default.
Answer Ask(const QString& text, const QString& title, const QList<Answer>& buttons,
           Answer defaultButton, int icon = vbQuestion, QWidget* parent = nullptr);

// The colour dialog, starting from `initial`; the chosen colour as "#rrggbb", or an empty
// text when the user cancelled.
QString ChooseColor(const QString& initial, const QString& title, QWidget* parent = nullptr);

// One instance keeps its settings from one use to the next.
class CommonDialog {
public:
    static constexpr int cdlCancel = 32755;
    // Print-dialog flags.
    static constexpr int cdlPDSelection = 1, cdlPDNoPageNums = 8, cdlPDReturnDC = 256;

    CommonDialog();
    ~CommonDialog();

    QString DialogTitle;
    bool CancelError = false;
    QString Filter;
    int Flags = 0;
    QString FileName;

    // Each returns 0, or cdlCancel when the user cancelled and CancelError is on. A cancel with
    // CancelError off returns 0 with FileName empty.
    int ShowOpen(QWidget* parent = nullptr);
    int ShowSave(QWidget* parent = nullptr);
    int ShowPrinter(QWidget* parent = nullptr);

    // The printer chosen by the last successful ShowPrinter.
    QPrinter* printer() const { return m_printer.get(); }
    bool printSelectionOnly() const { return m_selectionOnly; }

    // "desc|pat|desc|pat" into Qt's "desc (pat);;..." form.
    static QString qtFilter(const QString& filter);

private:
    int showFile(DialogRequest::Kind kind, QWidget* parent);
    std::unique_ptr<QPrinter> m_printer;
    bool m_selectionOnly = false;
};

} // namespace platform
