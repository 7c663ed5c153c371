#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"
#include "ui/ostrel/widgets/async_retry.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <models/push_models.h>

#include <QMap>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel::settings {

// "/settings/notifications": one switch per group of push notifications. A change shows at
// once and is saved at once; a failed save takes it back and shows why. While a group saves,
// further changes of it are ignored.
class NotificationsScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    // Maps of category (a PushNotificationCategory), title, subtitle, icon (an OstrelIconName),
    // locked and value.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // "", "text" or "friendly".
    Q_PROPERTY(QString errorView READ errorView NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(ostrel::ui::OstrelFriendlyErrorModel *error READ error CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    NotificationsScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, QObject *parent = nullptr);

    ui::OstrelAsyncRetryModel *retry() const { return m_retry; }
    QVariantList rows() const;
    QString errorView() const { return m_errorView; }
    QString errorText() const { return m_errorText; }
    ui::OstrelFriendlyErrorModel *error() const { return m_error; }
    QVariantMap texts() const;
    bool saving(int category) const { return m_saving.contains(category); }

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    Q_INVOKABLE void setEnabled(int category, bool enabled);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    QCoro::Task<> save(api::PushCategoryPreference preference);

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    ui::OstrelAsyncRetryModel *m_retry;
    ui::OstrelFriendlyErrorModel *m_error;
    QMap<int, bool> m_pending;
    QSet<int> m_saving;
    QString m_errorView;
    QString m_errorText;
    core::Subscription m_watch;
};

}  // namespace ostrel::settings
