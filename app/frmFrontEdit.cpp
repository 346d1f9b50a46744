#include "app/frmFrontEdit.h"

void frmFrontEdit::ShowChooser() {}
frmFrontEdit* frmFrontEdit::current() { return nullptr; }
frmFrontEdit::frmFrontEdit(QWidget* parent) : QWidget(parent) {}
frmFrontEdit::~frmFrontEdit() = default;
