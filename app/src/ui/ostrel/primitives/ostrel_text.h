#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace ostrel::ui {

// A text style of the two faces. letterSpacing is absolute (the em factor times the size).
struct OstrelTextStyle {
    QString family;
    QColor color;
    qreal size = 14;
    std::optional<qreal> height;  // line height as a factor of the size
    qreal letterSpacing = 0;
    int weight = 400;

    QFont font() const;
};

namespace OstrelText {
// letter is a fraction of an em: -0.01 at size 16 spaces letters by -0.16.
OstrelTextStyle sans(const QColor &color, qreal size, std::optional<qreal> height = std::nullopt, qreal letter = -0.01,
                     int weight = 400);
OstrelTextStyle mono(const QColor &color, qreal size, std::optional<qreal> height = std::nullopt, qreal letter = 0.14,
                     int weight = 400);
}  // namespace OstrelText

namespace OstrelFonts {
// The names the faces are asked for by; each resolves to the family of the font file shipped.
inline constexpr auto kSans = "SpaceGrotesk";
inline constexpr auto kMono = "JetBrainsMono";
inline constexpr auto kWordmarkInitial = "SystematicTT";
inline constexpr auto kFlags = "TwemojiCountryFlags";

// A new list each call: the flag font first, then the system faces.
QStringList themeFallback();
// Starts adding the shipped fonts in the background; needs the application object.
void startRegisteringOstrelFonts();
// Whether the files started above are in, after waiting at most `wait` for them.
bool ostrelFontFilesAdded(std::chrono::microseconds wait);
// Loads the shipped fonts from the resources once (waiting for a start above) and maps the
// names above to them. False when a file could not be loaded (the toolkit's default face
// then stands in).
bool registerOstrelFonts();
// The family names inside the shipped files ("Space Grotesk", "JetBrains Mono", ...).
QString sansFamily();
QString monoFamily();
QString flagFamily();
}  // namespace OstrelFonts

// QML's view of the type faces: font: OstrelText.sans(14, 0, 500).
class OstrelTextQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OstrelText)
    QML_SINGLETON
    Q_PROPERTY(QString sansFamily READ sansFamily CONSTANT)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)

public:
    using QObject::QObject;

    QString sansFamily() const { return OstrelFonts::sansFamily(); }
    QString monoFamily() const { return OstrelFonts::monoFamily(); }

    Q_INVOKABLE QFont sans(qreal size, qreal letter = -0.01, int weight = 400) const;
    Q_INVOKABLE QFont mono(qreal size, qreal letter = 0.14, int weight = 400) const;
    // The wordmark's rotated initial.
    Q_INVOKABLE QFont initial(qreal size) const;
};

}  // namespace ostrel::ui
