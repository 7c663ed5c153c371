/*
 * Turns limits, rates and status flags into the strings, maps and lists that QML views bind to.
 * Nothing is stored: a call works from its arguments and the shared text helpers or translations.
 * The map keys are the contract with QML, where a renamed key reads as undefined without any
 * compile error.
 */
#include "features/network/presentation/network_ui.h"

#include "features/network/application/monitor_speed_limits.h"
#include "features/network/presentation/ping_panels.h"
#include "l10n/translations.h"

namespace ostrel::network {

QVariantMap NetworkUi::limitLine(qint64 rate, qint64 cap, bool disabled) const
{
    const MonitorLimitLine line = monitorLimitLine(rate, cap, disabled);
    return {{QStringLiteral("now"), line.nowLabel},
            {QStringLiteral("rate"), line.rate},
            {QStringLiteral("capLabel"), line.capLabel},
            {QStringLiteral("cap"), line.cap}};
}

QVariantList NetworkUi::limitChips(const QString &label, qint64 cap) const
{
    QVariantList chips;
    for (const qint64 choice : limitChoices) {
        // The choice is selected only on an exact match, so a cap that is not among the choices
        // leaves every chip unselected.
        chips.append(QVariantMap{{QStringLiteral("text"), monitorLimitChipText(choice)},
                                 {QStringLiteral("key"), monitorLimitChipKey(label, choice)},
                                 {QStringLiteral("value"), choice},
                                 {QStringLiteral("selected"), cap == choice}});
    }
    return chips;
}

QVariantList NetworkUi::limitTags(qint64 up, qint64 down) const
{
    // Up comes before down, and a limit of 0 or less adds no tag: (0, 1048576) gives just the down
    // tag, (0, 0) an empty list.
    QVariantList tags;
    if (up > 0)
        tags.append(QVariantMap{{QStringLiteral("text"), QStringLiteral("\u2191 ") + monitorRateText(up)}, {QStringLiteral("up"), true}});
    if (down > 0)
        tags.append(QVariantMap{{QStringLiteral("text"), QStringLiteral("\u2193 ") + monitorRateText(down)}, {QStringLiteral("up"), false}});
    return tags;
}

QString NetworkUi::rateText(qint64 bytesPerSecond) const { return monitorRateText(bytesPerSecond); }

QString NetworkUi::statusTag(bool blocked, bool capped) const
{
    const auto texts = l10n::tr().network().monitor();
    return blocked ? texts.blockedTag() : capped ? texts.cappedTag() : texts.allowedTag();
}

QVariantList NetworkUi::hintRuns(const QString &text) const { return emptyHintRuns(text); }

QString NetworkUi::privateNote() const { return l10n::tr().network().privateNote(); }

QVariantMap NetworkUi::summaryParts(const QString &value) const { return summaryValueParts(value); }

}  // namespace ostrel::network
