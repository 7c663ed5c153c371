#include "features/support/application/support_announcements.h"

#include "core/platform/platform_providers.h"

namespace ostrel::support {

bool SupportAnnouncements::claim(qint64 replyId)
{
    if (m_prefs->getInt(kLastAnnouncedKey).value_or(0) >= replyId)
        return false;
    return m_prefs->setInt(kLastAnnouncedKey, replyId).ok();
}

const core::Provider<std::shared_ptr<SupportAnnouncements>> supportAnnouncementsProvider{
    "supportAnnouncementsProvider",
    [](core::Ref &ref) { return std::make_shared<SupportAnnouncements>(ref.read(platform::sharedPreferencesProvider)); }};

}  // namespace ostrel::support
