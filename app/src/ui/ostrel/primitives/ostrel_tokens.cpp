/*
 * Defines the light and dark colour sets and converts modes and tones to and from their names. The
 * accessors return references to the same two constants on every call, which lets other code
 * compare sets by address.
 */
#include "ui/ostrel/primitives/ostrel_tokens.h"

namespace ostrel::ui {

namespace {

// Values are matched to the fields by position, so both sets must follow the struct's order.
// Colours are alpha first: 0xB8 is 184 of 255, about 72 %, as in ink72.
constexpr OstrelTokens kLight{
    OstrelMode::Light,
    0xFFF6F4EE, 0xFFFFFFFF, 0xFFEFECE4, 0xFFFFFFFF,
    0xFF0A0A0A, 0xB80A0A0A, 0x800A0A0A, 0x4D0A0A0A,
    0x140A0A0A, 0x240A0A0A,
    kAccent, kAccent2,
    0xFF1AA886, 0xFFD9364B, 0xFF1AA886, 0xFF6C9B00,
};

constexpr OstrelTokens kDark{
    OstrelMode::Dark,
    0xFF0B0D10, 0xFF12151A, 0xFF181C23, 0xFF0F1216,
    0xFFF2F3F5, 0xB8F2F3F5, 0x80F2F3F5, 0x4DF2F3F5,
    0x14FFFFFF, 0x24FFFFFF,
    kAccent, kAccent2,
    0xFF5FE3C9, 0xFFFF4E6B, 0xFF5FE3C9, 0xFFC4FF42,
};

}  // namespace

const OstrelTokens &OstrelTokens::light() { return kLight; }
const OstrelTokens &OstrelTokens::dark() { return kDark; }

// The platform's brightness counts only for System; an explicit Light or Dark ignores it.
const OstrelTokens &OstrelTokens::resolve(OstrelMode mode, bool platformIsDark)
{
    switch (mode) {
    case OstrelMode::Light:
        return kLight;
    case OstrelMode::Dark:
        return kDark;
    case OstrelMode::System:
        break;
    }
    return platformIsDark ? kDark : kLight;
}

QString modeName(OstrelMode mode)
{
    switch (mode) {
    case OstrelMode::Dark:
        return QStringLiteral("dark");
    case OstrelMode::Light:
        return QStringLiteral("light");
    case OstrelMode::System:
        break;
    }
    return QStringLiteral("system");
}

QString toneName(OstrelTone tone)
{
    switch (tone) {
    case OstrelTone::Editorial:
        return QStringLiteral("editorial");
    case OstrelTone::Bold:
        return QStringLiteral("bold");
    case OstrelTone::Technical:
        break;
    }
    return QStringLiteral("technical");
}

// Compares against modeName(), so the two directions cannot drift apart. The match is exact:
// "dark" is found, while "Dark" or an empty name gives nullopt.
std::optional<OstrelMode> modeFromName(const QString &name)
{
    for (auto mode : {OstrelMode::Dark, OstrelMode::Light, OstrelMode::System}) {
        if (name == modeName(mode))
            return mode;
    }
    return std::nullopt;
}

std::optional<OstrelTone> toneFromName(const QString &name)
{
    // A new tone must be added to this list as well, or its name will not be recognised.
    for (auto tone : {OstrelTone::Editorial, OstrelTone::Technical, OstrelTone::Bold}) {
        if (name == toneName(tone))
            return tone;
    }
    return std::nullopt;
}

}  // namespace ostrel::ui
