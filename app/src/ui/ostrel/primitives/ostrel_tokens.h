#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrel::ui {

// Enumerations that QML reads as OstrelMode.Dark and so on. QML wants enumerators that begin
// with a capital; the persisted and printed forms are the lower-case member names.
namespace mode_ns {
Q_NAMESPACE
QML_NAMED_ELEMENT(OstrelMode)
enum class OstrelMode { Dark, Light, System };
Q_ENUM_NS(OstrelMode)
}  // namespace mode_ns
using mode_ns::OstrelMode;

namespace tone_ns {
Q_NAMESPACE
QML_NAMED_ELEMENT(OstrelTone)
// The voice of the brand copy.
enum class OstrelTone { Editorial, Technical, Bold };
Q_ENUM_NS(OstrelTone)
}  // namespace tone_ns
using tone_ns::OstrelTone;

// "dark", "light", "system"; "editorial", "technical", "bold".
QString modeName(OstrelMode mode);
QString toneName(OstrelTone tone);
// Exact, case-sensitive member names; anything else gives none.
std::optional<OstrelMode> modeFromName(const QString &name);
std::optional<OstrelTone> toneFromName(const QString &name);

// The brand oranges are the same in both sets; controls use them as constants.
inline constexpr QRgb kAccent = 0xFFFF4200;
inline constexpr QRgb kAccent2 = 0xFFFF6B35;

// One of the two colour sets. Only the two constants below exist; code compares them by
// address, so take them by reference.
struct OstrelTokens {
    OstrelMode mode;
    QRgb bg;
    QRgb surface;
    QRgb surface2;
    QRgb surface3;
    QRgb ink;
    QRgb ink72;
    QRgb ink50;
    QRgb ink30;
    QRgb hairline;
    QRgb line;
    QRgb accent;
    QRgb accent2;
    QRgb ok;
    QRgb danger;
    QRgb ok2;
    QRgb lime;

    bool isDark() const { return mode == OstrelMode::Dark; }

    static const OstrelTokens &light();
    static const OstrelTokens &dark();
    // system follows the platform's brightness.
    static const OstrelTokens &resolve(OstrelMode mode, bool platformIsDark);
};

}  // namespace ostrel::ui
