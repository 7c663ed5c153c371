#pragma once

#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"

#include <QString>

#include <memory>

namespace ostrel::support {

// Which staff reply the banner announced last, so that each reply is announced at most once on
// this device, across restarts and accounts: the preference "support.lastAnnouncedReplyId".
class SupportAnnouncements {
public:
    static inline const QString kLastAnnouncedKey = QStringLiteral("support.lastAnnouncedReplyId");

    explicit SupportAnnouncements(std::shared_ptr<platform::PreferencesStore> prefs) : m_prefs(std::move(prefs)) {}

    // True, and the id stored, when it is larger than every id announced before; the read and
    // the write happen without yielding, so of two claims of one id only the first wins. A
    // failed write announces nothing.
    bool claim(qint64 replyId);

private:
    std::shared_ptr<platform::PreferencesStore> m_prefs;
};

extern const core::Provider<std::shared_ptr<SupportAnnouncements>> supportAnnouncementsProvider;

}  // namespace ostrel::support
