/*
 * Builds a list row's map the first time it is asked for and compares rows without building it.
 */
#include "features/call/presentation/call_list_rows.h"

#include "features/call/presentation/call_rows.h"

namespace ostrel::call {

const QVariantMap &CallListRow::row() const
{
    // The map is not rebuilt once made, so a change to record or now after the first call would
    // not show in it.
    if (!made) {
        made = std::make_shared<const QVariantMap>(std::visit(
            [this](const auto &record) {
                using T = std::decay_t<decltype(record)>;
                // The branch is chosen at compile time; a type added to Record would land in the
                // voicemail branch.
                if constexpr (std::is_same_v<T, RecentCall>)
                    return callRecentRow(record, now);
                else if constexpr (std::is_same_v<T, SmsThread>)
                    return callThreadRow(record, now);
                else
                    return callVoicemailRow(record, now);
            },
            record));
    }
    return *made;
}

QVariant CallListRow::value(int role) const
{
    switch (role) {
    case RowIdRole:
        return key;
    case RowRole:
        return row();
    case LastRole:
        return last;
    default:
        return {};
    }
}

// Rows made at 09:00 and 17:00 of one local day can be equal, while 23:59 and 00:01 differ. The
// cached map takes no part.
bool CallListRow::operator==(const CallListRow &other) const
{
    // The texts differ by the day only (a time today, a date before).
    return key == other.key && last == other.last && texts == other.texts && record == other.record
        && now.toLocalTime().date() == other.now.toLocalTime().date();
}

}  // namespace ostrel::call
