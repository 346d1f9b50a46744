#pragma once
// The template chooser: a topmost tool window shown without taking the focus.

#include "platform/Dialogs.h"
#include "platform/Encoding.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;
class QToolButton;

class frmFrontEdit : public QWidget {
    Q_OBJECT
public:
    // Shows the one chooser, creating it when it is closed; a show while it is open leaves it
    // as it is.
    static void ShowChooser();

    // While a hold lasts no chooser is shown: ShowChooser does nothing, and the chooser on
    // screen closes when the first hold begins. The program entry holds it through a start-up
    // that opens files from the command line, and opening files (app::OpenFiles,
    // commands::WindowToOpenInto) holds it while the files get their windows. Holds nest.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
    // Whether a hold is in force.
    static bool Held();
    // The chooser on screen, or nullptr.
    static frmFrontEdit* current();
    // The window the chooser belongs to: it stays above it, and below its dialogs and message
    // boxes. Without one it stays above every window. OwnerShown() once the owner is on screen.
    static void SetOwner(QWidget* owner);
    static void OwnerShown();

    // "Open Existing" hands the file it read to whoever set this: the file's full path and its
    // text in the encoding its bytes are in. The chooser closes itself after the call.
    static std::function<void(const QString& path, const platform::DecodedText& text)>
        onOpenExisting;

    // OK, or a double-click on a template, hands the chosen page's text to whoever set this;
    // the chooser closes itself after the call.
    static std::function<void(const QString& text)> onTemplateChosen;

    explicit frmFrontEdit(QWidget* parent = nullptr);
    ~frmFrontEdit() override;

    // The Open dialog of "Open Existing"; it keeps its settings from one use to the next.
    platform::CommonDialog cmd;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    QToolButton* addPictureButton(const char* name, const QString& caption, int left, int top,
                                  int icon);
    QPushButton* addButton(const char* name, const QString& caption, int left, int width);

    // The template a button or an entry chose (-1: none), and writing it on.
    void choose(int index);
    bool writeChosen();
    int m_chosen = -1;

    QListWidget* Templates = nullptr;
    QList<QToolButton*> m_pictures;

    static QPointer<frmFrontEdit> s_current;
    static QPointer<QWidget> s_owner;
    static int s_holds;
};
