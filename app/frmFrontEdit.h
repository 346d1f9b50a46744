#pragma once
// The template chooser: a topmost tool window shown without taking the focus.

#include <QWidget>

class frmFrontEdit : public QWidget {
    Q_OBJECT
public:
    // Shows the one chooser, creating it when it is closed; a show while it is open leaves it
    // as it is.
    static void ShowChooser();
    // The chooser on screen, or nullptr.
    static frmFrontEdit* current();

    explicit frmFrontEdit(QWidget* parent = nullptr);
    ~frmFrontEdit() override;
};
