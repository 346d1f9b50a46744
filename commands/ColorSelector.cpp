/*
 * Lets the user pick a colour in a dialog and writes it over the colour value at the caret, or in
 * as new text. SelectColor asks ColorValueAt for the stretch around the caret, which grows a run
 * of token characters, tests its spelling and then checks that the text before it is a place for
 * colours. That stretch serves twice: as the dialog's starting colour and as the selection the
 * choice replaces.
 */
#include "commands/ColorSelector.h"

#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"

#include <QColor>
#include <QRegularExpression>

namespace commands {

namespace {

// How far back the context of a value is looked for: a tag or a style element's start.
constexpr int ContextReach = 16384;

bool isTokenChar(QChar c) {
    return c == u'#' || (c.unicode() < 128 && c.isLetterOrNumber());
}

bool isColorToken(const QString& token) {
    static const QRegularExpression hex(QStringLiteral("^#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    if (token.startsWith(u'#')) return hex.match(token).hasMatch();
    static const QStringList names = [] {
        QStringList n = QColor::colorNames();
        n.removeAll(QStringLiteral("transparent"));
        return n;
    }();
    return names.contains(token.toLower());
}

// Whether the text before `start` (the part of it given) ends inside a tag's attribute value
// or inside a style element.
bool inValueOrStyle(const QString& before) {
    const int tagOpen = int(before.lastIndexOf(u'<'));
    const int tagClose = int(before.lastIndexOf(u'>'));
    if (tagOpen > tagClose) {
        // Inside a tag: after an "=", or within quotes.
        const QStringView tag = QStringView(before).mid(tagOpen);
        QChar quote;
        // The opening quote is remembered, so an apostrophe within double quotes does not end the
        // value. A quote still open after the last character means the offset lies inside one.
        for (QChar c : tag) {
            if (quote.isNull() && (c == u'"' || c == u'\''))
                quote = c;
            else if (c == quote)
                quote = QChar();
        }
        return !quote.isNull() || before.endsWith(u'=');
    }
    const int style = int(before.lastIndexOf(QStringLiteral("<style"), -1, Qt::CaseInsensitive));
    return style >= 0 &&
           style > before.lastIndexOf(QStringLiteral("</style"), -1, Qt::CaseInsensitive);
}

} // namespace

// Scanning both ways lets the caret stand at either edge of a value: in <font color="red">, offset
// 16, just after the "d", gives start 13 and end 16, so (13, 3).
std::optional<std::pair<int, int>> ColorValueAt(const platform::ITextControl& rtf, int offset) {
    int start = offset, end = offset;
    while (start > 0 && isTokenChar(rtf.charAt(start - 1)))
        --start;
    const int length = rtf.textLength();
    while (end < length && isTokenChar(rtf.charAt(end)))
        ++end;
    if (end == start || !isColorToken(rtf.textRange(start, end - start))) return std::nullopt;
    const int from = std::max(0, start - ContextReach);
    if (!inValueOrStyle(rtf.textRange(from, start - from))) return std::nullopt;
    return std::make_pair(start, end - start);
}

void SelectColor(MainWindowHost& host) {
    static QString last = QStringLiteral("#000000");
    frmDocument* doc = host.activeDocument();
    if (!doc) return;
    platform::RichTextBox& rtf = *doc->rtfText;
    const auto value = ColorValueAt(rtf, rtf.selStart());
    QString initial = last;
    if (value) {
        const QColor current(rtf.textRange(value->first, value->second));
        // name() brings both "red" and "#f00" to "#ff0000".
        if (current.isValid()) initial = current.name();
    }
    const QString chosen =
        platform::ChooseColor(initial, QStringLiteral("Color Selector"), host.dialogOwner());
    // The offsets in value were measured in doc, so the choice is dropped if another document has
    // become active since.
    if (chosen.isEmpty() || host.activeDocument() != doc) return;
    last = chosen;
    if (value) {
        rtf.setSelStart(value->first);
        rtf.setSelLength(value->second);
    }
    rtf.setSelText(chosen);
    doc->FocusShown();
}

} // namespace commands
