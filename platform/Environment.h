#pragma once

namespace platform {

// Process-wide set-up that must happen before the QApplication exists:
// the browser engine needs shared GL contexts, and its sandbox cannot run as root.
void prepareProcessEnvironment();

// True when the process runs with root's effective user id.
bool runningAsRoot();

} // namespace platform
