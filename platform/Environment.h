#pragma once

#include <QString>

namespace platform {

// The URL scheme the preview serves saved documents and their folders on (editor/PreviewScheme.h).
inline constexpr char PreviewScheme[] = "nordig-preview";

// Process-wide set-up that must happen before the QApplication exists, for the browser engine
// that a preview may load later (platform/BrowserEngine.h): its sandbox cannot run as root. The
// shared GL context it needs is made at the first preview (platform/SharedGraphics.h).
void prepareProcessEnvironment();

// The process's working directory as an absolute path, of any length (Qt's currentPath gives
// nothing for one deeper than PATH_MAX); empty with the reason in *error when there is none
// (deleted, or out of reach).
QString workingFolder(QString* error = nullptr);

// True when the process runs with root's effective user id.
bool runningAsRoot();

} // namespace platform
