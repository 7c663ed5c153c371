/*
 * Declares the model behind the profile page, where the login e-mail can be read but not changed.
 * It keeps no profile data: the getters ask the container each time, and changed() tells the page
 * when to read them again.
 */
#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"
#include "ui/ostrel/widgets/async_retry.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace ostrel::settings {

// "/settings/profile/edit": the login e-mail, read-only; changed on the web account portal.
class ProfileEditModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString semantics READ semantics NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    ProfileEditModel(core::ProviderContainer &container, SettingsNavigation navigation, QObject *parent = nullptr);

    ui::OstrelAsyncRetryModel *retry() const { return m_retry; }
    QString email() const;  // "—" when empty
    QString semantics() const;
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    // Texts are looked up at each read, so the signal alone brings them into a new language.
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    QString profileEmail() const;

    // Held by reference, so the container must outlive the model.
    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    ui::OstrelAsyncRetryModel *m_retry;
    // Declared last and therefore destroyed first, before the members its callback works with.
    core::Subscription m_profileWatch;
};

// The retry view's fixed labels.
void setRetryLabels(ui::OstrelAsyncRetryModel &retry);

}  // namespace ostrel::settings
