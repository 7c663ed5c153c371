/*
 * Picks the brand spelling and tagline by the tone's numeric value, so renumbering the enum
 * changes the copy; values other than 1 and 2 share the default.
 */
#include "ui/ostrel/primitives/ostrel_prefs.h"

namespace ostrel::ui {

OstrelCopy OstrelCopy::forTone(OstrelTone tone)
{
    switch (static_cast<int>(tone)) {
    case 2:
        return {QStringLiteral("OSTREL"), QStringLiteral("Your digital self, not anyone else's asset.")};
    case 1:
        return {QStringLiteral("ostrel"), QString()};
    default:
        return {QStringLiteral("Ostrel"),
                QStringLiteral("One plan, one suite of tools that keep your identity your own.")};
    }
}

}  // namespace ostrel::ui
