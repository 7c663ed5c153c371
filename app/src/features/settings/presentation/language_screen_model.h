#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>

namespace ostrel::settings {

// Starts adding the glyphs of the 28 locale names that the sans face lacks in the background;
// needs the application object.
void startLoadingEndonymFonts();
// Whether the glyphs started above are in, after waiting at most `wait` for them.
bool endonymFontsAdded(std::chrono::microseconds wait);
// Loads those glyphs (once, waiting for a start above); the sans face falls back to them. A face
// keeps the fallbacks it was built with, so call this before the first sans text is laid out.
void loadEndonymFonts();
// The family that draws a locale's name: the one of its script, else empty (the sans face).
QString endonymFamily(const QString &name);

// "/settings/language": follow the device, or one of the 28 locales by its own name. A pick
// is applied to the whole app, then stored, then the page closes.
class LanguageScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString systemSubtitle READ systemSubtitle NOTIFY changed)
    Q_PROPERTY(QString systemSubtitleFamily READ systemSubtitleFamily NOTIFY changed)
    Q_PROPERTY(bool systemMarked READ systemMarked NOTIFY changed)
    // Maps of locale (an AppLocale), title, family (of the title; empty: the sans face),
    // subtitle, value and marked, in the order of AppLocale.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    LanguageScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, QObject *parent = nullptr);

    QString systemSubtitle() const;
    QString systemSubtitleFamily() const { return endonymFamily(systemSubtitle()); }
    bool systemMarked() const;
    QVariantList rows() const;
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    Q_INVOKABLE void chooseSystem();
    Q_INVOKABLE void choose(int locale);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    QCoro::Task<> applyAndClose(bool system, int locale);

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    core::Subscription m_watch;
};

}  // namespace ostrel::settings
