#pragma once
// Reads the text and the text colours of a rich-text (RTF) file, which the control's file
// load shows with its colours; the control holds no other formatting.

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

} // namespace platform
