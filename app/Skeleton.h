#pragma once
// The HTML skeleton every new document from the template receives.

#include "platform/TextControl.h"

#include <QString>

namespace app {

// The skeleton's text, 210 characters with CR LF line ends.
QString SkeletonText();

// Writes the skeleton into the control in its nine whole-text writes, then focuses it.
// Colours nothing and leaves the caret where the writes put it.
void WriteSkeleton(platform::ITextControl& rtf);

} // namespace app
