/*
 * Turns a typed phone number and a chosen condition into one saved forwarding rule. Changes in the
 * watched providers arrive through reload, which refreshes the state that the properties read.
 * Both toggle and save end in runSave, which checks the number, takes copies of the input and
 * hands saveSteps to runCallPageSave. saveSteps then adds and verifies the target where needed
 * before it writes the rule, and each write is followed by a refresh of the call data.
 */
#include "features/call/presentation/call_forwarding_model.h"

#include "features/call/application/call_dialling.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_page_save.h"
#include "features/call/presentation/call_texts.h"

#include <QPointer>
#include <QRegularExpression>

namespace ostrel::call {

namespace {

QString cleaned(const QString &typed)
{
    QString kept;
    for (const QChar c : typed) {
        // The test for values below 128 drops digits of other scripts, which isDigit accepts. A
        // "+" is kept wherever it stands, so a misplaced one reaches the pattern in
        // callForwardNumber and is refused there.
        if (c.isDigit() && c.unicode() < 128)
            kept.append(c);
        else if (c == QLatin1Char('+'))
            kept.append(c);
    }
    return kept;
}

const std::pair<ForwardWhen, const char *> kConditions[] = {
    {ForwardWhen::always, "always"},
    {ForwardWhen::busy, "busy"},
    {ForwardWhen::noAnswer, "noAnswer"},
    {ForwardWhen::offline, "offline"},
};

}  // namespace

std::optional<QString> callForwardNumber(const QString &typed)
{
    // The anchors tie the pattern to the whole text, so a number has 7 to 15 digits after the "+".
    // "+1 (555) 010-0199" is cleaned to "+15550100199" and passes; without the "+" it is refused.
    static const QRegularExpression valid(QStringLiteral("\\A\\+[1-9]\\d{6,14}\\z"));
    const QString number = cleaned(typed);
    return valid.match(number).hasMatch() ? std::optional<QString>(number) : std::nullopt;
}

std::optional<ForwardTarget> callKnownTarget(const ForwardingSettings &settings, const QString &number)
{
    // The keys are compared in cleaned form, so a direct lookup by key could miss a number saved
    // with blanks or dashes. `number` itself is not cleaned here and must come from
    // callForwardNumber.
    for (auto it = settings.targets.cbegin(); it != settings.targets.cend(); ++it) {
        if (cleaned(it.key()) == number)
            return it.value();
    }
    return std::nullopt;
}

CallForwardingModel::CallForwardingModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    auto changed = [this](const auto &) { reload(); };
    m_watches.push_back(m_container.listen(forwardingProvider, changed));
    m_watches.push_back(m_container.listen(callUiActionsProvider, changed));
    reload();
}

CallForwardingModel::~CallForwardingModel() = default;

void CallForwardingModel::reload()
{
    const auto value = m_container.read(forwardingProvider);
    // While no value is available the last loaded settings stay, so the page does not fall back to
    // defaults during a refresh.
    if (const ForwardingSettings *loaded = value.valueOrNull())
        m_settings = *loaded;
    m_hasActions = m_container.read(callUiActionsProvider) != nullptr;
    // The field takes the saved number once, when the setting first loads; a field the user
    // emptied stays empty.
    if (m_settings && !m_prefilled) {
        // Set even when the user has already typed something: the typed text wins, and later
        // reloads leave the field alone.
        m_prefilled = true;
        if (m_number.isEmpty() && m_settings->targetNumber) {
            m_number = *m_settings->targetNumber;
            emit numberChanged();
        }
    }
    emit changed();
}

QVariantList CallForwardingModel::conditions() const
{
    // The labels are matched to kConditions by position. A new condition needs a label at the same
    // place, or the index runs past the end of this array.
    static const char *labels[] = {"call.forwarding.always", "call.forwarding.busy", "call.forwarding.noAnswer",
                                   "call.forwarding.offline"};
    QVariantList chips;
    int i = 0;
    for (const auto &[when, key] : kConditions) {
        chips.append(QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                                 {QStringLiteral("label"), callText(QLatin1String(labels[i++]))},
                                 {QStringLiteral("selected"), when == condition()}});
    }
    return chips;
}

QString CallForwardingModel::buttonLabel() const
{
    return callText(enabled() ? QStringLiteral("call.forwarding.save") : QStringLiteral("call.forwarding.turnOn"));
}

QVariantMap CallForwardingModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.forwarding.title"))},
        {QStringLiteral("intro"), callText(QStringLiteral("call.forwarding.intro"))},
        {QStringLiteral("state"), callText(enabled() ? QStringLiteral("call.forwarding.on") : QStringLiteral("call.forwarding.off"))},
        {QStringLiteral("to"), callText(QStringLiteral("call.forwarding.to"))},
        {QStringLiteral("placeholder"), callText(QStringLiteral("call.forwarding.placeholder"))},
        {QStringLiteral("when"), callText(QStringLiteral("call.forwarding.when"))},
        {QStringLiteral("cost"), callText(QStringLiteral("call.forwarding.cost"))},
        {QStringLiteral("toggle"), callText(QStringLiteral("call.forwarding.title"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

void CallForwardingModel::setNumber(const QString &number)
{
    if (number == m_number)
        return;
    m_number = number;
    emit numberChanged();
}

void CallForwardingModel::choose(const QString &condition)
{
    for (const auto &[when, key] : kConditions) {
        // An unknown key leaves the earlier choice. The choice is kept apart from m_settings, so a
        // reload does not undo it.
        if (condition == QLatin1String(key))
            m_chosen = when;
    }
    emit changed();
}

void CallForwardingModel::toggle(bool on)
{
    // Needs a rule that already exists; the first one is created through save, which asks only for
    // editable.
    if (toggleEnabled())
        runSave(on);
}

void CallForwardingModel::save()
{
    if (editable())
        runSave(true);
}

void CallForwardingModel::back() { m_platform.back(QStringLiteral("/settings")); }

void CallForwardingModel::runSave(bool wanted)
{
    const CallToast toast = m_platform.toastFor(parent());
    const std::optional<QString> number = callForwardNumber(m_number);
    if (!number) {
        if (toast)
            toast(callText(QStringLiteral("call.forwarding.badNumber")), QStringLiteral("error"));
        return;
    }
    const auto actions = m_container.read(callUiActionsProvider);
    if (!actions)
        return;
    // The settings, condition and number are copied here, so edits made while the save is under
    // way do not change what is written.
    const ForwardingSettings current = settings();
    const ForwardWhen when = condition();
    const QString target = *number;
    runCallPageSave(this, m_busy, [this] { emit changed(); }, toast,
                    [this, actions, current, when, target, wanted] { return saveSteps(actions, current, when, target, wanted); },
                    {wanted ? QStringLiteral("call.forwarding.saved") : QStringLiteral("call.forwarding.turnedOff"),
                     QStringLiteral("call.verify.wrongCode")});
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references to the caller's variables would dangle after the first suspension.
QCoro::Task<bool> CallForwardingModel::saveSteps(std::shared_ptr<CallActions> actions, ForwardingSettings current,
                                                 ForwardWhen when, QString number, bool wanted)
{
    // The model may be destroyed during an await. What is needed later is therefore held in
    // locals, and `self` is checked before parent() is used.
    QPointer<CallForwardingModel> self(this);
    core::ProviderContainer &container = m_container;
    const CallPlatform platform = m_platform;
    const std::optional<ForwardTarget> known = callKnownTarget(current, number);
    QString targetId = known ? known->id : QString();
    // A verified target goes straight to the rule. A known but unverified one skips the adding and
    // is only asked for its code; an unknown one goes through both.
    if (!known || !known->verified) {
        if (!known) {
            QCoro::Task<QString> adding = actions->addForwardTarget(number);
            targetId = co_await std::move(adding);
            // A write like any other: the known targets reload, so a retry finds this one.
            bumpCallRefresh(container);
        }
        std::optional<QString> code;
        if (self && platform.askCode) {
            QCoro::Task<std::optional<QString>> asking = platform.askCode(
                parent(), callText(QStringLiteral("call.forwarding.checkTitle")),
                callText(QStringLiteral("call.forwarding.checkBody"), {{QStringLiteral("number"), formatCallNumber(number)}}),
                callText(QStringLiteral("call.forwarding.confirm")), callText(QStringLiteral("common.cancel")));
            code = co_await std::move(asking);
        }
        // A closed page, a cancelled question, a blank code or a platform without askCode all end
        // here with the rule unwritten. A target added above stays added.
        if (!self || !code || code->trimmed().isEmpty())
            co_return false;
        QCoro::Task<Json> verifying = actions->verifyForwardTarget(targetId, code->trimmed());
        // If the check throws, the coroutine ends here and the rule is not saved with an unproven
        // target.
        co_await std::move(verifying);
        bumpCallRefresh(container);
    }
    // From here on only locals and parameters are used, so the rule is still written if the page
    // closes during the verification.
    QCoro::Task<Json> saving = actions->saveForwardRule(wanted, current.ruleId, targetId, when);
    co_await std::move(saving);
    bumpCallRefresh(container);
    co_return true;
}

}  // namespace ostrel::call
