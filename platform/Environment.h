#pragma once

namespace platform {

// The URL scheme the preview serves saved documents and their folders on (editor/PreviewScheme.h).
inline constexpr char PreviewScheme[] = "nordig-preview";

// Process-wide set-up that must happen before the QApplication exists:
// the browser engine needs shared GL contexts, its sandbox cannot run as root, and it must know
// the preview's scheme before it starts.
void prepareProcessEnvironment();

// True when the process runs with root's effective user id.
bool runningAsRoot();

} // namespace platform
