/*
 * Supplies the sheet for adding someone to a call with its hold line, recent-call rows and labels.
 * The constructor subscribes to the recent-calls provider and loads once; each later notice runs
 * reload(), which caches the list and emits the changed() signal that the properties share. Rows
 * and texts are built anew on each read.
 */
#include "features/call/presentation/call_add_sheet_model.h"

#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_last_value.h"
#include "features/call/presentation/call_rows.h"
#include "features/call/presentation/call_texts.h"

#include <QRegularExpression>

namespace ostrel::call {

QString callFirstWord(const QString &name)
{
    // A run of blanks counts as one separator, so " Ana  Lee " gives "Ana".
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = name.trimmed();
    // Without the trim, a leading blank would make the first piece empty.
    return trimmed.isEmpty() ? QString() : trimmed.split(blanks).first();
}

CallAddSheetModel::CallAddSheetModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    m_watches.push_back(m_container.listen(recentCallsProvider, [this](const auto &) { reload(); }));
    reload();
}

CallAddSheetModel::~CallAddSheetModel() = default;

void CallAddSheetModel::setPartyName(const QString &name)
{
    // Writing the same name again emits nothing, so bindings are not evaluated for no change.
    if (name == m_partyName)
        return;
    m_partyName = name;
    emit changed();
}

void CallAddSheetModel::reload()
{
    m_recent = callLastValue(m_container.read(recentCallsProvider));
    emit changed();
}

QString CallAddSheetModel::holdLine() const
{
    return callText(QStringLiteral("call.inCall.holdLine"), {{QStringLiteral("name"), callFirstWord(m_partyName)}});
}

QVariantList CallAddSheetModel::recent() const
{
    QVariantList rows;
    // Before a list has arrived the result is the same empty list as for a history without calls.
    if (!m_recent)
        return rows;
    // Read once, so that all rows are dated against the same instant.
    const QDateTime now = m_platform.currentTime();
    for (const RecentCall &call : *m_recent)
        rows.append(callRecentRow(call, now));
    return rows;
}

QVariantMap CallAddSheetModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.inCall.addTitle"))},
        {QStringLiteral("cancel"), callText(QStringLiteral("common.cancel"))},
        {QStringLiteral("field"), callText(QStringLiteral("call.inCall.field"))},
        {QStringLiteral("call"), callText(QStringLiteral("call.keypad.call"))},
        {QStringLiteral("recent"), callText(QStringLiteral("call.inCall.recent"))},
        {QStringLiteral("empty"), callText(QStringLiteral("call.empty.calls"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

}  // namespace ostrel::call
