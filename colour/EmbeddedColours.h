#pragma once
// CSS inside style elements and JavaScript inside script elements, coloured by small tokenizers
// of their own, over the same text control as the HTML colouring. A document window switches
// it on per control; with it off every pass and key colours exactly as without it.

#include "platform/TextControl.h"

#include <QStringView>
#include <functional>

namespace ColorCode {

// The embedded code's colours (0x00BBGGRR): each readable on white and none of them one of the
// HTML palette's. Code that is none of the tokens below takes `code`.
struct EmbeddedPaletteType {
    int code;
    int comment;
    int string;
    int number;
    int keyword;
    int property; // CSS properties and selectors, JavaScript property names after "."
};
extern EmbeddedPaletteType EmbeddedPalette;
void ResetEmbeddedPalette();
bool IsEmbeddedColor(int color);

// Whether a control's passes and keys colour embedded code: asked of its holder each time.
void SetEmbeddedSwitch(const platform::ITextControl& rtf, std::function<bool()> on);
void ClearEmbeddedSwitch(const platform::ITextControl& rtf);
bool EmbeddedColoursOn(const platform::ITextControl& rtf);

enum class EmbeddedLanguage { None, Css, JavaScript };
// The language of the element an opening tag (from "<" to ">") starts: a style element of no
// type or text/css, a script element of no type or a JavaScript type; None otherwise.
EmbeddedLanguage EmbeddedLanguageOf(QStringView tag);

// The tokenizers: paint(from, length, colour) for each token, offsets within the code.
using EmbeddedPaint = std::function<void(int from, int length, int color)>;
void TokenizeCss(QStringView code, const EmbeddedPaint& paint);
void TokenizeJs(QStringView code, const EmbeddedPaint& paint);

// Paints code of a language, found at a control offset; within a colouring pass.
void PaintEmbedded(platform::ITextControl& rtf, EmbeddedLanguage language, QStringView code,
                   int offset);
// Recolours the style or script element whose content holds the offset (its start and end
// included), if there is one; true when it did.
bool ColorEmbeddedAround(platform::ITextControl& rtf, int offset);
// After a key: the element around the caret, and where the key just closed an element, the
// text the element took in before (up to the next closing tag of its kind) as HTML again.
void ColorEmbeddedAtCaret(platform::ITextControl& rtf, platform::IProgressBar* bar);
// Before a key: whether the caret or selection is in or at the code of such an element, where
// ColorEmbeddedAtCaret may colour after the key. Cheap; may say yes where it then finds none.
bool MayColourEmbeddedAtCaret(const platform::ITextControl& rtf);

} // namespace ColorCode
