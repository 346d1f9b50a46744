#include "editor/Preview.h"

namespace editor {

QString PreviewFilePath() { return {}; }
bool WritePreviewFile(const QString&, QString*) { return false; }
BrowserView::BrowserView(QWidget* parent) : QWidget(parent) {}
BrowserView::~BrowserView() = default;
void BrowserView::Navigate(const QString&) {}
void BrowserView::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

} // namespace editor
