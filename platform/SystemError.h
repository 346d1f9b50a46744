#pragma once
// The system's own words for an error number, as the reason in the program's messages.

#include <QString>
#include <cstring>

namespace platform {

inline QString systemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace platform
