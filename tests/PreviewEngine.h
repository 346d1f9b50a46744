#pragma once
// The engine's control inside a preview, for the tests that look into its page.

#include "editor/Preview.h"

#include <QWebEngineView>

inline QWebEngineView* engineOf(const editor::BrowserView* view) {
    return qobject_cast<QWebEngineView*>(view->engineWidget());
}
