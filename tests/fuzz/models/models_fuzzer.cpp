// The back end's answers as the record readers of every client take them: the input is a
// JSON text; the whole value, its "data", the items of their lists and the values of their
// members each go through every reader, and what a record writes back is read again. A
// reader may only fail with the errors the clients expect (JsonReadError, FormatError);
// anything else aborts the run.
#include "client_errors.h"
#include "models/affiliate_models.h"
#include "models/agent.h"
#include "models/app_config_models.h"
#include "models/billing_models.h"
#include "models/blocklist_models.h"
#include "models/device_models.h"
#include "models/drive_models.h"
#include "models/esim_catalog.h"
#include "models/esim_owned.h"
#include "models/help_models.h"
#include "models/i18n_bundle.h"
#include "models/magic_link_models.h"
#include "models/mail_models.h"
#include "models/p2p_roster.h"
#include "models/profile_models.h"
#include "models/push_models.h"
#include "models/ticket_models.h"
#include "models/token_pair.h"
#include "models/user.h"
#include "models/vault_models.h"
#include "models/vpn_models.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace ostrel::api;

namespace {

// Reads the value as Record, then what the record writes back, and its printed form.
template <typename Record>
void readOne(const Json &value)
{
    try {
        const Record record = Record::fromJson(value);
        if constexpr (requires { record.toJson(); }) {
            const Json written = record.toJson();
            written.dump();
            Record::fromJson(written);
        }
        if constexpr (requires { record.toString(); })
            record.toString();
    } catch (const JsonReadError &) {
    } catch (const FormatError &) {
    }
}

template <typename... Records>
void readEach(const Json &value)
{
    (readOne<Records>(value), ...);
}

void readAll(const Json &value)
{
    readEach<AffiliatePayoutFee, AffiliatePayoutMethod, AffiliateWithdrawal, AffiliateTier, Affiliate,
             AffiliateSourceStat, AffiliateReferralRow, AffiliateReferrals, AffiliatePendingItem, AffiliateBalance,
             AffiliatePayouts, AffiliatePaypalCodeSent, AffiliateWithdrawQuote, AffiliateWithdrawResult>(value);
    readEach<Agent, AppVersionInfo, CatalogPlan, CatalogProduct, ProductCatalog, CallSessionTicket, CallTopupOption,
             CallTopupCatalog, CallSavedCard, CallAutoTopup, OstrelPayIntent, BlocklistEntry>(value);
    readEach<DeviceSession, DevicesSummary, DeviceLink, Volume, DriveFile, UploadTicket, VolumeUsage, UploadResult,
             DownloadTicket, ShareResult>(value);
    readEach<OstrelEsimPlan, OstrelEsimCatalog, OstrelEsimTopupList, OstrelEsimCoupon, OstrelEsimQuote,
             OstrelEsimCheckout, OstrelEsimPlanInfo, OstrelEsimQr, OstrelEsimUsage, OstrelEsimUsageList, OstrelEsim,
             OstrelEsimTopupStatus, OstrelEsimRefundCheck, OstrelEsimOrderCard, OstrelEsimOrder>(value);
    readEach<HelpArticleSummary, HelpCategory, HelpArticle, HelpLegalInfo, I18nBundle, MobileTokenPair,
             MobileAuthBundle>(value);
    readEach<MailCustomNameRules, MailOverview, MailAlias, MailMessageSummary, MailMessagesPage, MailMessageDetail,
             MailSendResult, P2pPeer, P2pRelay, P2pRoster>(value);
    readEach<Profile, LiveActivitiesPicks, PushCategoryPreference, PushPreferences, PushDevice, SupportTicket,
             SupportTicketList, SupportTicketDetail, TicketUnreadLatest, TicketUnread, TokenPair, User>(value);
    readEach<VaultItem, VaultProfile, VaultProfileState, VpnSummary, MeVpnNode, MeVpnConfig, MeVpnProfile,
             OstrelVpnConfig, OstrelVpnSubscription, VpnUsage, ByoVpnServer, ByoVpnServerList, ByoServerConfig,
             ByoEnrollment, WireguardPairing>(value);
    try {
        HelpArticleSummary::fromJson(value, QStringLiteral("category"));
        AffiliatePayoutMethod::listFrom(value);
        AffiliateRulesState::tryFrom(value);
        AffiliateRates::tryFrom(value);
        payoutFeesFrom(value);
        AccountDeletion::tryParse(value);
        TicketMessage::fromReply(value);
        readFirstInteger(value, {"amount", "amount_cents", "total"});
        readFirstText(value, {"id", "status", "url"});
        readPaidFlag(value);
        lenientIntegerOf(value, "id");
    } catch (const JsonReadError &) {
    } catch (const FormatError &) {
    }
    // The share rule's pattern is the server's; it runs on every tag the user types.
    try {
        const AffiliateShare share = AffiliateShare::fromJson(value);
        for (const Json &message : value.is_object() && value.contains("messages") ? value["messages"] : Json::array())
            if (message.is_string())
                share.isValidTag(QString::fromStdString(message.get<std::string>()));
        share.isValidTag(QStringLiteral("summer-sale_2025"));
        share.isValidTag(QString(40, u'a'));
    } catch (const JsonReadError &) {
    } catch (const FormatError &) {
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        normaliseDeviceLinkCode(text);
        categoryFromWire(text);
    }
}

// The value, and one level into its lists and members (where the clients take rows).
void readNested(const Json &value, int depth)
{
    readAll(value);
    if (depth == 0 || !value.is_structured())
        return;
    for (const Json &item : value)
        readNested(item, depth - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json answer = Json::parse(data, data + size, nullptr, false);
    if (answer.is_discarded())
        return 0;
    readNested(answer, 2);
    return 0;
}
