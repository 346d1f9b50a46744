#pragma once
// Rich-text (RTF) markup read into, and written from, text with its colours: the control's
// file load, its clipboard and its rich paste. The control holds no other formatting.

#include <QByteArray>
#include <QString>
#include <vector>

namespace platform {

struct RtfText {
    QString text; // a paragraph ends in CR LF, a line break inside one is a lone LF
    struct Run {
        int from, to, color; // offsets in text; colour 0x00BBGGRR
    };
    std::vector<Run> colors; // text in the default colour has no run
};

// Whether the bytes are a rich-text file.
bool isRtf(const QByteArray& bytes);
// The text of the markup, its 8-bit text read in the code page it declares (Windows-1252 when
// it declares none).
RtfText readRtf(const QByteArray& bytes);
// Markup for the text in its colours, in a fixed-pitch font: pure ASCII, every other character
// as its Unicode unit with a Windows-1252 fallback for older readers.
QByteArray writeRtf(const RtfText& rich);

} // namespace platform
