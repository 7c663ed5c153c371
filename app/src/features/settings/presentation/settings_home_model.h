#pragma once

#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"
#include "features/settings/presentation/settings_toasts.h"
#include "ui/ostrel/keyed_rows.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace ostrel::settings {

// Flips the stored developer-mode override and gives the new value; throws
// platform::PreferencesWriteError when the store refused (the new value then holds for this
// run only).
using DevModeToggle = std::function<bool(platform::PreferencesStore &prefs)>;

// The version footer's streak: seven taps, each within 3 s of the streak's first tap, switch
// developer mode; a later tap starts a new streak as its first tap.
class VersionTapStreak {
public:
    static constexpr qint64 kWindowMs = 3000;
    static constexpr int kTaps = 7;
    // True on the tap that completes a streak (which then starts afresh).
    bool tap(const QDateTime &now);
    int count() const { return m_count; }

private:
    int m_count = 0;
    std::optional<QDateTime> m_start;
};

// One section of the settings home: its key, its title and its rows, each row a map of id,
// icon (an OstrelIconName or -1), glyph (a drawn icon when icon is -1), title, subtitle, value,
// tint ("" or "danger"), trailing ("chevron", "badge", "dev" or "segment") and last. The rows
// model stays the same for the section's key, so a change of rows leaves the section as it was.
struct SettingsSectionRow {
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, RowsRole };

    QString key;
    QString title;
    ui::KeyedRows<ui::OstrelMapRow> *rows = nullptr;

    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
    bool operator==(const SettingsSectionRow &) const = default;
};

// "/settings": the settings home. Signed in (either session): the profile card, the Account,
// Mail, phone line, VPN and App sections, the sign-out button and the version footer; signed
// out: the title and "Reset VPN". Every row opens a page or the reset sheet; only the theme
// mode and developer mode change here.
class SettingsHomeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool profileLoading READ profileLoading NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    // Rows of SettingsSectionRow, changed row by row: a change of one row signals that row alone.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *sections READ sections CONSTANT)
    // The theme mode as OstrelMode (dark, light, system).
    Q_PROPERTY(int themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    SettingsHomeModel(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                      SettingsToasts toasts, DevModeToggle toggleDevMode, QObject *parent = nullptr);

    bool signedIn() const;
    bool profileLoading() const;
    QString name() const;
    QString email() const;
    QString initials() const;
    ui::KeyedRows<SettingsSectionRow> *sections() { return &m_sections; }
    int themeMode() const;
    QString versionText() const;
    bool signingOut() const { return m_signingOut; }
    QVariantMap texts() const;

    // A row's tap; "resetVpn" asks the page to open the reset sheet.
    Q_INVOKABLE void tapRow(const QString &id);
    Q_INVOKABLE void openProfile();
    // Applies at once; `page` is where the notice of a change not saved shows.
    Q_INVOKABLE void setThemeMode(int mode, QQuickItem *page = nullptr);
    Q_INVOKABLE void tapVersion(QQuickItem *page);
    Q_INVOKABLE void signOut(QQuickItem *page);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    void resetSheetRequested();

private:
    // A section as built, before its rows reach its rows model.
    struct BuiltSection {
        QString key;
        QString title;
        QList<ui::OstrelMapRow> rows;
    };
    QList<BuiltSection> buildSections() const;
    void refreshSections();
    QString deviceLine() const;
    std::optional<QString> devicesValue() const;
    QCoro::Task<> runSignOut(SettingsToast toast);
    void followEngine();

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    NowSource m_now;
    SettingsToasts m_toasts;
    DevModeToggle m_toggleDevMode;
    VersionTapStreak m_streak;
    bool m_signingOut = false;
    ui::KeyedRows<SettingsSectionRow> m_sections;
    QHash<QString, ui::KeyedRows<ui::OstrelMapRow> *> m_sectionRows;
    std::vector<core::Subscription> m_watches;
    QMetaObject::Connection m_engineChanges;
};

}  // namespace ostrel::settings
