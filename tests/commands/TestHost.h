#pragma once
// A host of the commands' own for tests that need no main window: a plain window with a document
// area and a status bar, document windows made as the main window makes them, and a record of
// what was asked of the chooser.

#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QHash>
#include <QPointer>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

class TestHost : public MainWindowHost {
public:
    TestHost() {
        auto* layout = new QVBoxLayout(&window);
        area = new QWidget(&window);
        bar = new QStatusBar(&window);
        layout->addWidget(area, 1);
        layout->addWidget(bar);
        window.resize(800, 600);
    }

    QWidget window;
    QWidget* area = nullptr;
    QStatusBar* bar = nullptr;
    platform::CommonDialog dialog;
    QString chosen;
    QHash<QString, QAction*> buttons;
    int choosersShown = 0;
    int holds = 0;

    frmDocument* activeDocument() const override {
        return m_active && open().contains(m_active) ? m_active.data() : nullptr;
    }
    QList<frmDocument*> documents() const override { return open(); }
    void NewDocument() override {
        auto* doc = new frmDocument(area);
        QObject::connect(doc, &frmDocument::chooserWanted, [this] { showChooser(); });
        doc->resize(area->size());
        doc->Form_Load();
        m_documents << doc;
        m_active = doc;
    }
    void activateDocument(frmDocument& doc) override { m_active = &doc; }
    frmDocument* untouchedStartDocument() const override { return nullptr; }

    QWidget* dialogOwner() override { return &window; }
    QWidget* documentArea() const override { return area; }
    void showStatusMessage(const QString& text, int ms) override {
        if (text.isEmpty())
            bar->clearMessage();
        else
            bar->showMessage(text, ms);
    }
    platform::CommonDialog& commonDialog() override { return dialog; }
    QString chosenFile() const override { return chosen; }
    QAction* toolbarButton(const QString& key) const override { return buttons.value(key); }
    void showChooser() override {
        if (holds == 0) ++choosersShown;
    }

protected:
    void holdChooser(bool on) override { holds += on ? 1 : -1; }

private:
    // A closed window is no longer among the documents, as with the main window.
    QList<frmDocument*> open() const {
        QList<frmDocument*> out;
        for (const QPointer<frmDocument>& d : m_documents)
            if (d && d->isVisibleTo(&window)) out << d.data();
        return out;
    }
    QList<QPointer<frmDocument>> m_documents;
    QPointer<frmDocument> m_active;
};
