#include "colour/ColorCode.h"

// The palette and the typing state, shared by every document window, and the colouring of each
// typed character.
namespace ColorCode {

QString DefaultColor = QStringLiteral("0");
QString ValueColor = QStringLiteral("8388736");
QString TagColor = QStringLiteral("10485760");
QString CommentColor = QStringLiteral("8421440");
QString ScriptColor = QStringLiteral("128");

ColorStateType ColorState;

void ResetPalette() {
    DefaultColor = QStringLiteral("0");
    ValueColor = QStringLiteral("8388736");
    TagColor = QStringLiteral("10485760");
    CommentColor = QStringLiteral("8421440");
    ScriptColor = QStringLiteral("128");
}

namespace {

// The comment opener just completed: where, and how many of its dashes may still be retyped.
struct CompletedOpener {
    const platform::ITextControl* control = nullptr;
    int caret = -1;
    int length = -1;
    int dashes = 0;
};
CompletedOpener s_opener;

constexpr qint16 True = -1;
constexpr qint16 False = 0;

// Sets the selection's colour (the typing colour when nothing is selected) from palette text;
// text that is not a number sets nothing.
void setColour(platform::ITextControl& rtf, const QString& colour) {
    bool ok = false;
    const int n = colour.toInt(&ok);
    if (ok) rtf.setSelColor(n);
}

// Replaces the "<" just before the caret by an opener painted in its own colour.
void completeOpener(platform::ITextControl& rtf, const QString& opener, const QString& colour) {
    rtf.setSelStart(rtf.selStart() - 1);
    rtf.setSelLength(1);
    setColour(rtf, colour);
    rtf.setSelText(opener);
}

} // namespace

void EndCommentOpener() {
    s_opener = {};
}

int ColorKey(platform::ITextControl& rtf, int keyAscii) {
    ColorStateType& st = ColorState;
    const QChar c(char16_t(keyAscii & 0xffff));
    int code = keyAscii;

    if (c == u'-' && s_opener.dashes > 0 && s_opener.control == &rtf && rtf.selLength() == 0 &&
        rtf.selStart() == s_opener.caret && rtf.textLength() == s_opener.length) {
        --s_opener.dashes;
        return 0;
    }
    s_opener = {};

    if (!st.InTag && !st.InValue && !st.InComment && !st.InScript) setColour(rtf, DefaultColor);
    if (st.InTag && (st.InValue || st.InQuote)) setColour(rtf, ValueColor);
    if (c == u'<') {
        setColour(rtf, TagColor);
        st.InTag = True;
        st.TagOpen = True;
    }
    if (c == u'=' && st.InTag) st.InValue = True;
    if (c == u'"') {
        if (st.InQuote && st.InValue) {
            st.InQuote = False;
            st.InValue = False;
        } else if (!st.InQuote && st.InValue) {
            st.InQuote = True;
        }
    }
    if (c == u' ' && !st.InQuote && st.InTag) {
        setColour(rtf, TagColor);
        st.InValue = False;
    }
    // Read only the one character before the caret: typing must not cost the page's length.
    const bool opener = c == u'!' || c == u'%';
    const int caret = opener ? rtf.selStart() : 0;
    const bool afterLt = opener && caret > 0 && rtf.charAt(caret - 1) == u'<';
    if (afterLt) {
        // "<!" becomes the comment opener, "<%" the script opener.
        const bool comment = c == u'!';
        completeOpener(rtf, comment ? QStringLiteral("<!--") : QStringLiteral("<%"),
                       comment ? CommentColor : ScriptColor);
        st.InTag = False;
        st.InValue = False;
        st.InComment = comment ? True : False;
        st.InScript = comment ? False : True;
        code = 0;
        if (comment) s_opener = {&rtf, rtf.selStart(), rtf.textLength(), 2};
    }
    if (c == u'>') {
        if (st.InScript && !st.InComment)
            setColour(rtf, ScriptColor);
        else if (st.InComment && !st.InScript)
            setColour(rtf, CommentColor);
        else if (!st.InScript && !st.InComment)
            setColour(rtf, TagColor);
        st.InTag = False;
        st.InScript = False;
        st.InComment = False;
        st.TagOpen = False;
        // A tag always ends its value too, so text after <a href=x> is plain again.
        st.InValue = False;
        st.InQuote = False;
    }
    return code;
}

} // namespace ColorCode
