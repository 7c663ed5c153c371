#include "ui/ostrel/primitives/ostrel_licenses.h"

namespace ostrel::ui {

namespace {
std::vector<LicenseRegistry::Collector> &collectors()
{
    static std::vector<LicenseRegistry::Collector> list;
    return list;
}
}  // namespace

void LicenseRegistry::addLicense(Collector collector) { collectors().push_back(std::move(collector)); }

std::vector<LicenseEntry> LicenseRegistry::entries()
{
    std::vector<LicenseEntry> all;
    for (const auto &collect : collectors()) {
        auto some = collect();
        all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
}

void LicenseRegistry::clearForTesting() { collectors().clear(); }

void registerFlagFontLicense()
{
    LicenseRegistry::addLicense([] {
        return std::vector<LicenseEntry>{{
            {QStringLiteral("Twemoji Country Flags")},
            {
                QStringLiteral("Country flags on Windows are drawn with the Twemoji Country Flags font, taken from the "
                               "open-source country-flag-emoji-polyfill project, version 0.1.10."),
                QStringLiteral("The emoji art is Twemoji, used under the Creative Commons Attribution 4.0 "
                               "International licence (CC-BY 4.0). The font was converted from WOFF2 to TTF and is "
                               "otherwise unchanged."),
                QStringLiteral("The code that builds the font is under the MIT licence."),
            },
        }};
    });
}

}  // namespace ostrel::ui
