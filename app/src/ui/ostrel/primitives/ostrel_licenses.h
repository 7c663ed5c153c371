#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ostrel::ui {

// One notice of the licences page: the packages it covers and its paragraphs.
struct LicenseEntry {
    QStringList packages;
    QStringList paragraphs;
};

// The licence texts the app shows on its licences page. Collectors are run only when the
// page reads the entries.
class LicenseRegistry {
public:
    using Collector = std::function<std::vector<LicenseEntry>()>;

    static void addLicense(Collector collector);
    static std::vector<LicenseEntry> entries();
    static void clearForTesting();
};

// Adds the notices of the country-flag font and of the flag badges' images; called once at
// start-up.
void registerFlagFontLicense();

}  // namespace ostrel::ui
