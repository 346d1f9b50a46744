#pragma once
// Rich-text (RTF) markup read into, and written from, text with its colours: the control's
// file load, its clipboard and its rich paste. The control holds no other formatting.

#include <QByteArray>
#include <QString>
#include <vector>

namespace platform {

struct RtfText {
    QString text; // lines end in CR LF
    struct Run {
        int from, to, color; // offsets in text; colour 0x00BBGGRR
    };
    std::vector<Run> colors; // text in the default colour has no run
};

// Whether the bytes are a rich-text file.
bool isRtf(const QByteArray& bytes);
RtfText readRtf(const QByteArray& bytes);
// Markup for the text (CR LF lines) in its colours, in a fixed-pitch font.
QByteArray writeRtf(const RtfText& rich);

} // namespace platform
