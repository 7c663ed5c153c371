/*
 * Builds the text of pipe errors and works out how much of a length-prefixed frame is still to
 * come.
 */
#include "pipe_channel.h"

namespace ostrel::vpn {

const char *pipeIoKindName(PipeIoKind kind)
{
    switch (kind) {
    case PipeIoKind::timeout: return "timeout";
    case PipeIoKind::broken: return "broken";
    case PipeIoKind::failed: return "failed";
    }
    return "failed";
}

PipeIoException::PipeIoException(PipeIoKind kind, const std::string &message, bool isWrite)
    : std::runtime_error("PipeIoException(PipeIoKind." + std::string(pipeIoKindName(kind)) + "): " + message)
    , kind_(kind)
    , message_(message)
    , isWrite_(isWrite)
{
}

std::string PipeIoException::toString() const
{
    return what();
}

std::size_t frameBytesMissing(const std::uint8_t *data, std::size_t count)
{
    if (count < 4)
        return 4 - count;
    // The prefix is little-endian: bytes 5, 0, 0, 0 declare 5, so the whole frame is 9 bytes and 3
    // are missing after 6.
    const std::uint32_t length = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8
        | std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
    if (length == 0 || length > kMaxFramePayload)
        return 0;
    const std::size_t whole = std::size_t(length) + 4;
    // Compared before subtracting, since an unsigned difference would wrap around.
    return whole > count ? whole - count : 0;
}

}  // namespace ostrel::vpn
