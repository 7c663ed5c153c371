/*
 * Holds a process-wide list of callbacks that each produce licence notices, and joins their
 * results whenever the entries are read. Registering stores just the callback, so the notice texts
 * are built anew on each read and none are kept here in between. The list has no lock, so adding,
 * reading and clearing must not overlap on different threads.
 */
#include "ui/ostrel/primitives/ostrel_licenses.h"

namespace ostrel::ui {

namespace {
std::vector<LicenseRegistry::Collector> &collectors()
{
    // Built on the first call, so a registration made from another file's static initialiser still
    // finds a ready list.
    static std::vector<LicenseRegistry::Collector> list;
    return list;
}
}  // namespace

// Duplicates are not detected: a collector added twice puts its notices in the result twice.
void LicenseRegistry::addLicense(Collector collector) { collectors().push_back(std::move(collector)); }

// Runs the collectors in the order they were added and returns a new list, which is empty when
// none is registered.
std::vector<LicenseEntry> LicenseRegistry::entries()
{
    std::vector<LicenseEntry> all;
    // A collector must not call addLicense itself: push_back may move the list's storage while
    // this loop still walks it.
    for (const auto &collect : collectors()) {
        auto some = collect();
        // The collector's result is a local vector, so its strings can be moved out instead of
        // copied.
        all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
}

void LicenseRegistry::clearForTesting() { collectors().clear(); }

void registerFlagFontLicense()
{
    LicenseRegistry::addLicense([] {
        // One collector yields two entries here. Inner braces fill LicenseEntry by position,
        // packages first and then paragraphs; both are string lists, so swapping them would still
        // compile.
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
        },
        {
            {QStringLiteral("flag-icons")},
            {
                QStringLiteral("The flag badges' images are drawn from the SVG flags of the flag-icons project by "
                               "Panayiotis Lipiridis, version 7.6.0, rendered to small PNG images."),
                QStringLiteral("Copyright (c) 2013 Panayiotis Lipiridis. Used under the MIT licence: permission is "
                               "hereby granted, free of charge, to any person obtaining a copy of this software and "
                               "associated documentation files (the \"Software\"), to deal in the Software without "
                               "restriction, including without limitation the rights to use, copy, modify, merge, "
                               "publish, distribute, sublicense, and/or sell copies of the Software, and to permit "
                               "persons to whom the Software is furnished to do so, subject to the following "
                               "conditions: the above copyright notice and this permission notice shall be included "
                               "in all copies or substantial portions of the Software."),
                QStringLiteral("THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, "
                               "INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A "
                               "PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT "
                               "HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF "
                               "CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE "
                               "OR THE USE OR OTHER DEALINGS IN THE SOFTWARE."),
            },
        }};
    });
}

}  // namespace ostrel::ui
