#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QtQml/qqml.h>

#include <optional>

namespace ostrel::ui {

// Whether the platform asks for a dark look. On Linux it is the desktop portal's
// colour-scheme setting (1 = prefer dark), followed while the app runs; without a portal it
// is light. OSTREL_PLATFORM_BRIGHTNESS=dark|light, or setOverride, fixes it (tests, renders).
class PlatformBrightness : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)

public:
    static PlatformBrightness *instance();
    static PlatformBrightness *create(QQmlEngine *, QJSEngine *) { return instance(); }

    bool isDark() const { return m_override.value_or(m_portalDark); }
    void setOverride(std::optional<bool> dark);

signals:
    void changed();

private slots:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    PlatformBrightness();
    void readPortal();
    void setPortalDark(bool dark);

    bool m_portalDark = false;
    std::optional<bool> m_override;
};

}  // namespace ostrel::ui
