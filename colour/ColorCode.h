#pragma once
// Syntax colouring: the palette and colouring state shared by every document window, and the
// procedures that colour a text control as the user types, over a range, or over the whole text.
// Each procedure works on the text control (and progress bar) the caller passes in.

#include "platform/TextControl.h"

#include <QString>
#include <QtGlobal>

namespace ColorCode {

// The palette: colour numbers (0x00BBGGRR) as decimal text.
extern QString DefaultColor;
extern QString ValueColor;
extern QString TagColor;
extern QString CommentColor;
extern QString ScriptColor;

// Flags are 0 (false) or -1 (true).
struct ColorStateType {
    qint16 InValue = 0;
    qint16 InTag = 0;
    qint16 InQuote = 0;
    qint16 TagOpen = 0;
    qint16 InComment = 0;
    qint16 InScript = 0;
};
extern ColorStateType ColorState;

// Sets the five palette entries to their initial texts.
void ResetPalette();

// Colours the character about to be typed; returns the code to let through (0 swallows it).
// Up to two "-" typed right after "<!" became "<!--" retype what the completion wrote and are
// swallowed, while the caret has not moved and nothing else was typed.
int ColorKey(platform::ITextControl& rtf, int keyAscii);
// Any key or click but a "-" ends that.
void EndCommentOpener();

void ColorDocument(platform::ITextControl& rtf, platform::IProgressBar* bar);
void ColorTags(platform::ITextControl& rtf, platform::IProgressBar* bar, int StartPos, int EndPos,
               qint16 SkipScripts);
void ColorAttributes(platform::ITextControl& rtf, const QString& tag, int L, int G);
void ColorScripts(platform::ITextControl& rtf, int StartPos, int EndPos);
void ReColor(platform::ITextControl& rtf, platform::IProgressBar* bar);

void InsertColored(platform::ITextControl& rtf, platform::IProgressBar* bar, const QString& text,
                   qint16 SkipScripts);
void UpdateDefaultColor(platform::ITextControl& rtf);
// A plain-text paste: the selection goes, the text takes the colour plain typing would have at
// the caret, goes in with the document's line breaks, and the tags in it are coloured.
void PasteColored(platform::ITextControl& rtf, platform::IProgressBar* bar, const QString& text);

// Position of the first match of `find` at or after `start` (1-based), counted from the end
// of `text` (its last character is 1); 0 when there is none.
int InStrFromEnd(const QString& text, const QString& find, int start, int compare);

} // namespace ColorCode
