#pragma once
// Tools > Options: the font, tabs, indentation, wrapping and line numbers of the document
// windows, the editing aids' switches and the colour scheme. OK stores them and hands them to
// whoever opened the dialog; Cancel leaves everything as it was.

#include "editor/DisplaySettings.h"
#include "editor/EditingSettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QListWidget;
class QSpinBox;

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    // Runs after OK has stored the choices.
    std::function<void()> onApplied;

    void accept() override;

private:
    void load();
    void showSchemeColours();

    QFontComboBox* m_font = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QSpinBox* m_tabWidth = nullptr;
    QComboBox* m_indent = nullptr;
    QCheckBox* m_wordWrap = nullptr;
    QCheckBox* m_lineNumbers = nullptr;
    QCheckBox* m_closeTags = nullptr;
    QCheckBox* m_autoIndent = nullptr;
    QCheckBox* m_completion = nullptr;
    QCheckBox* m_embedded = nullptr;
    QCheckBox* m_validate = nullptr;
    QCheckBox* m_spelling = nullptr;
    QComboBox* m_scheme = nullptr;
    QListWidget* m_colours = nullptr;
};
