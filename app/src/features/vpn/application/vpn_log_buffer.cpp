/*
 * Stamps each line, drops the oldest beyond kMaxLines and signals last, so that a listener reading
 * back finds the lines already updated.
 */
#include "features/vpn/application/vpn_log_buffer.h"

namespace ostrel::vpn {

VpnLogBuffer::VpnLogBuffer(std::function<QDateTime()> now) : now_(std::move(now)) {}

void VpnLogBuffer::add(const QString &text)
{
    lines_.append(now_().time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text);
    if (lines_.size() > kMaxLines)
        lines_.remove(0, lines_.size() - kMaxLines);
    emit changed();
}

void VpnLogBuffer::clear()
{
    lines_.clear();
    emit changed();
}

}  // namespace ostrel::vpn
