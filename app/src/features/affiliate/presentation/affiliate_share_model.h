#pragma once

#include "features/affiliate/presentation/affiliate_page_model.h"
#include "ui/ostrel/widgets/async_retry.h"

#include <models/affiliate_models.h>

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel::affiliate {

// "/affiliate/share": the (tagged) referral link to copy, send to an app or show as a QR
// code, the campaign tag under the server's rule, and the ready message.
class AffiliateShareModel : public AffiliatePageModel {
    Q_OBJECT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    Q_PROPERTY(QString tag READ tag WRITE setTag NOTIFY changed)
    Q_PROPERTY(bool tagValid READ tagValid NOTIFY changed)
    Q_PROPERTY(QString sharedLink READ sharedLink NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(QString copied READ copied NOTIFY changed)
    // {target, label, icon} per share tile.
    Q_PROPERTY(QVariantList targets READ targets NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliateShareModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent = nullptr);

    ui::OstrelAsyncRetryModel *retry() { return &m_retry; }
    QString tag() const { return m_tag; }
    void setTag(const QString &tag);
    bool tagValid() const;
    QString baseLink() const;
    // The base link, and "?s=" with the percent-encoded tag when there is a valid one.
    QString sharedLink() const;
    QString message() const;
    bool hasMessage() const;
    QString shareText() const { return hasMessage() ? message() : sharedLink(); }
    QString copied() const { return m_copied; }
    QVariantList targets() const;
    QVariantMap texts() const;

    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void copyMessage();
    // "messages", "whatsapp", "x" or "more": the app's link, else the share sheet.
    Q_INVOKABLE void shareTo(const QString &target);
    Q_INVOKABLE void saveQr();

    // The link that opens a target's app with the text, none for "more".
    static std::optional<QUrl> targetLink(const QString &target, const QString &text);

private:
    const api::AffiliateShare *share() const { return m_value.valueOrNull(); }
    QCoro::Task<> runShare(QString target, QString text);
    QCoro::Task<> runSaveQr(QString link);

    ui::OstrelAsyncRetryModel m_retry;
    QString m_tag;
    QString m_copied;
    core::AsyncValue<api::AffiliateShare> m_value;
    core::Subscription m_watch;
};

}  // namespace ostrel::affiliate
