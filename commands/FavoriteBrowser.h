#pragma once
// Test With Favorite Browser: the active document's page in the desktop's default browser.

#include <QString>

class MainWindowHost;

namespace commands {

// The copy of a document given to the browser when its file is not what it shows:
// "Nordig~browser.html" in the user's private cache directory for the program.
QString BrowserCopyPath();

// The text with a <base href> of folder, so that its relative addresses lead there: in its
// head, else after its doctype, else at its start; the text as it is when it has a base.
QString WithBaseOf(const QString& text, const QString& folder);

// Opens the active document in the default browser: its own file when it is saved and has no
// unsaved changes, else a copy of its text written in its encoding to BrowserCopyPath, with
// the base of its file's folder (WithBaseOf) when it has one. A copy that cannot be written,
// or a browser that cannot be started, is reported. Nothing happens with no document window
// open.
void TestWithFavoriteBrowser(MainWindowHost& main);

} // namespace commands
