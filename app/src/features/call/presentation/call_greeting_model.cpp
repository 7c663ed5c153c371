/*
 * Lets the user choose the voicemail greeting and the number of rings before it, and saves both
 * for all numbers in the call status. Changes in the watched providers arrive through reload,
 * while the user's own choices are kept apart and take precedence over the loaded settings. The
 * getters combine the two on each read, and save sends the combined values. The write itself runs
 * in saveGreeting, which does not touch the model.
 */
#include "features/call/presentation/call_greeting_model.h"

#include "features/call/presentation/call_last_value.h"
#include "features/call/application/call_dialling.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_page_save.h"
#include "features/call/presentation/call_texts.h"

namespace ostrel::call {

namespace {

// The order must match the titles and subtitles in choices(), which are found by position. The
// keys go out with the rows and come back through choose.
const std::pair<GreetingKind, const char *> kKinds[] = {
    {GreetingKind::standard, "standard"}, {GreetingKind::nameOnly, "nameOnly"}, {GreetingKind::custom, "custom"}};
const int kRings[] = {2, 4, 6, 8};

// The settings and ids are taken by value, so they live in the coroutine while it waits. The
// container is only referenced and must outlive the save.
QCoro::Task<bool> saveGreeting(std::shared_ptr<CallActions> actions, GreetingSettings wanted, QStringList ids,
                               core::ProviderContainer &container)
{
    QCoro::Task<void> saving = actions->saveGreeting(wanted, ids);
    co_await std::move(saving);
    // Reached only when the write did not throw, so a failed save causes no refresh.
    bumpCallRefresh(container);
    co_return true;
}

}  // namespace

CallGreetingModel::CallGreetingModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    auto changed = [this](const auto &) { reload(); };
    m_watches.push_back(m_container.listen(greetingProvider, changed));
    m_watches.push_back(m_container.listen(callStatusProvider, changed));
    m_watches.push_back(m_container.listen(callUiActionsProvider, changed));
    reload();
}

CallGreetingModel::~CallGreetingModel() = default;

void CallGreetingModel::reload()
{
    m_settings = callLastValue(m_container.read(greetingProvider));
    m_status = callLastValue(m_container.read(callStatusProvider));
    m_hasActions = m_container.read(callUiActionsProvider) != nullptr;
    emit changed();
}

// The user's choice wins over the loaded value until the model goes away, so a refresh from the
// providers does not reset an unsaved choice.
GreetingKind CallGreetingModel::kind() const { return m_chosenKind.value_or(settings().kind); }
qint64 CallGreetingModel::ringCount() const { return m_chosenRings.value_or(settings().rings); }

QVariantList CallGreetingModel::choices() const
{
    // Without a status, or without a selected number in it, the standard greeting gets the
    // subtitle that names no number.
    const CallNumber *selected = m_status ? m_status->selectedNumber() : nullptr;
    const QString standardSub =
        selected ? callText(QStringLiteral("call.greeting.standardSub"),
                            {{QStringLiteral("number"), formatCallNumber(selected->phoneNumber)}})
                 : callText(QStringLiteral("call.greeting.standardSubNoNumber"));
    const QString titles[] = {callText(QStringLiteral("call.greeting.standard")), callText(QStringLiteral("call.greeting.nameOnly")),
                              callText(QStringLiteral("call.greeting.custom"))};
    const QString subtitles[] = {standardSub, callText(QStringLiteral("call.greeting.nameOnlySub")),
                                 callText(QStringLiteral("call.greeting.customSub"))};
    QVariantList rows;
    int i = 0;
    // Rows, titles and subtitles advance together through `i`; a new kind needs an entry in both
    // arrays, or the index runs past their end.
    for (const auto &[member, key] : kKinds) {
        rows.append(QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                                {QStringLiteral("title"), titles[i]},
                                {QStringLiteral("subtitle"), subtitles[i]},
                                {QStringLiteral("selected"), member == kind()}});
        ++i;
    }
    return rows;
}

QVariantList CallGreetingModel::rings() const
{
    QVariantList cells;
    // A saved count that is not among the offered ones, such as 5, leaves every cell unselected.
    for (int count : kRings) {
        cells.append(QVariantMap{{QStringLiteral("count"), count},
                                 {QStringLiteral("label"), callText(QStringLiteral("call.greeting.ringCount"), {{QStringLiteral("count"), qint64(count)}})},
                                 {QStringLiteral("selected"), count == ringCount()}});
    }
    return cells;
}

QString CallGreetingModel::about() const
{
    // Uses the chosen count even before it is saved, so the text follows the selection. With 4
    // rings and no known ring length, 4 * 5 gives 20 seconds.
    const qint64 seconds = ringCount() * settings().secondsPerRing.value_or(5);
    return callText(QStringLiteral("call.greeting.about"), {{QStringLiteral("seconds"), seconds}});
}

QVariantMap CallGreetingModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.greeting.title"))},
        {QStringLiteral("intro"), callText(QStringLiteral("call.greeting.intro"))},
        {QStringLiteral("section"), callText(QStringLiteral("call.greeting.section"))},
        {QStringLiteral("recording"), callText(QStringLiteral("call.greeting.recording"))},
        {QStringLiteral("max"), callText(QStringLiteral("call.greeting.max"))},
        {QStringLiteral("record"), callText(QStringLiteral("call.greeting.record"))},
        {QStringLiteral("hint"), callText(QStringLiteral("call.greeting.hint"))},
        {QStringLiteral("rings"), callText(QStringLiteral("call.greeting.rings"))},
        {QStringLiteral("save"), callText(QStringLiteral("call.greeting.save"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

void CallGreetingModel::choose(const QString &key)
{
    // An unknown key leaves the earlier choice in place; the signal is sent either way.
    for (const auto &[member, name] : kKinds) {
        if (key == QLatin1String(name))
            m_chosenKind = member;
    }
    emit changed();
}

void CallGreetingModel::chooseRings(int count)
{
    // The count is taken as given and not checked against kRings, so the caller should pass one of
    // the counts from rings().
    m_chosenRings = count;
    emit changed();
}

void CallGreetingModel::back() { m_platform.back(QStringLiteral("/call")); }

void CallGreetingModel::save()
{
    if (saveEnabled())
        runSave(kind(), ringCount());
}

void CallGreetingModel::runSave(GreetingKind greeting, qint64 rings)
{
    const CallToast toast = m_platform.toastFor(parent());
    QStringList ids;
    // The greeting is saved for each number of the account, not just the selected one. A status
    // that has not loaded gives no ids, which ends below in the same message as having no number.
    if (m_status) {
        for (const CallNumber &number : m_status->numbers)
            ids.append(number.id);
    }
    if (ids.isEmpty()) {
        if (toast)
            toast(callText(QStringLiteral("call.greeting.needNumber")), QStringLiteral("error"));
        return;
    }
    const auto actions = m_container.read(callUiActionsProvider);
    if (!actions)
        return;
    // Only the kind and the ring count are filled in; other fields keep their defaults, not the
    // loaded values.
    GreetingSettings wanted;
    wanted.kind = greeting;
    wanted.rings = rings;
    // Held as a pointer so that the lambda below can copy it and need not capture the model.
    core::ProviderContainer *container = &m_container;
    // A refused custom greeting has no recording yet.
    const std::optional<QString> refused =
        greeting == GreetingKind::custom ? std::optional<QString>(QStringLiteral("call.greeting.needRecording")) : std::nullopt;
    runCallPageSave(this, m_busy, [this] { emit changed(); }, toast,
                    [actions, wanted, ids, container] { return saveGreeting(actions, wanted, ids, *container); },
                    {QStringLiteral("call.greeting.saved"), refused});
}

}  // namespace ostrel::call
