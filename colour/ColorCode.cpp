#include "colour/ColorCode.h"

// Placeholder bodies; the colouring procedures are being written.
namespace ColorCode {
QString DefaultColor = QStringLiteral("0");
QString ValueColor = QStringLiteral("8388736");
QString TagColor = QStringLiteral("10485760");
QString CommentColor = QStringLiteral("8421440");
QString ScriptColor = QStringLiteral("128");
ColorStateType ColorState;
void ResetPalette() {}
int ColorKey(platform::ITextControl&, int keyAscii) { return keyAscii; }
void ColorDocument(platform::ITextControl&, platform::IProgressBar*) {}
void ColorTags(platform::ITextControl&, platform::IProgressBar*, int, int, qint16) {}
void ColorAttributes(platform::ITextControl&, const QString&, int, int) {}
void ColorScripts(platform::ITextControl&, int, int) {}
void ReColor(platform::ITextControl&, platform::IProgressBar*) {}
void InsertColored(platform::ITextControl&, platform::IProgressBar*, const QString&, qint16) {}
void UpdateDefaultColor(platform::ITextControl&) {}
int InStrFromEnd(const QString&, const QString&, int, int) { return 0; }
} // namespace ColorCode
