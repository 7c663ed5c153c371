/*
 * Backs a page about one person, reached by a call or by a contact, and a page that creates a
 * contact. The person model copies provider values in reload and finds out who is shown by
 * comparing number keys; the title, the numbers, the history and the allowed actions all follow
 * from that match. The new-contact model keeps the typed fields and works out its error and
 * whether saving is allowed from them. Both write through callUiActionsProvider in coroutines that
 * may outlive the model, and ask for a refresh after a success.
 */
#include "features/call/presentation/call_person_model.h"

#include "features/call/presentation/call_last_value.h"
#include "core/router/route_match.h"
#include "features/call/application/call_dialling.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_rows.h"
#include "features/call/presentation/call_texts.h"

#include "core/platform/app_module.h"
#include "modules/phone_numbers_module.h"

#include <QPointer>

namespace ostrel::call {

namespace {

// "+1 415-555-0123" as "+1 415-555-0123": the calling code, a blank and the national form.
QString numberValue(const QString &stored)
{
    // Looked up on the first call and kept for the run. If the lookup gives null, that is kept as
    // well, and numbers are then shown as stored.
    static const auto parse =
        reinterpret_cast<OstrelPhoneNational>(platform::appModuleFunction("ostrel_phone_numbers", "ostrelPhoneNational"));
    std::string national;
    int callingCode = 0;
    if (!stored.startsWith(QLatin1Char('+')) || !parse || !parse(stored.toStdString(), &national, &callingCode))
        return stored;
    return QStringLiteral("+%1 %2").arg(callingCode).arg(QString::fromStdString(national));
}

}  // namespace

// Compares keys, not the text as stored. When two contacts share a number, the first in list order
// wins.
std::optional<CallContact> callContactFor(const QList<CallContact> &contacts, const std::optional<QString> &number)
{
    if (!number)
        return std::nullopt;
    const QString key = callNumberKey(*number);
    // An empty key has to stop here, or it would match any contact whose phone also gives an empty
    // key.
    if (key.isEmpty())
        return std::nullopt;
    for (const CallContact &contact : contacts) {
        for (const QString &phone : contact.phones) {
            if (callNumberKey(phone) == key)
                return contact;
        }
    }
    return std::nullopt;
}

// Gives the form a contact is saved with, or none when the typed text cannot be used; phoneError,
// canSave and save all rely on this one test. With a key of "14155550123" the result is
// "+14155550123", provided a country is found for it.
std::optional<QString> callContactE164(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    // Without the plus the calling code is not known, so the text is refused instead of being
    // completed by a guess.
    if (!trimmed.startsWith(QLatin1Char('+')))
        return std::nullopt;
    const QString digits = callNumberKey(trimmed);
    if (digits.isEmpty())
        return std::nullopt;
    const QString candidate = QStringLiteral("+") + digits;
    const auto country = callNumberCountry(candidate);
    if (!country || *country == QLatin1String("001"))
        return std::nullopt;
    return candidate;
}

CallPersonModel::CallPersonModel(core::ProviderContainer &container, CallPlatform platform, Kind kind, QString id,
                                 QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_kind(kind), m_id(std::move(id))
{
    auto changed = [this](const auto &) { reload(); };
    m_watches.push_back(m_container.listen(recentCallsProvider, changed));
    m_watches.push_back(m_container.listen(callContactsProvider, changed));
    m_watches.push_back(m_container.listen(callUiActionsProvider, changed));
    // m_id names a contact only for this kind; otherwise it is the id of a call. reload reads the
    // provider under the same condition.
    if (m_kind == Kind::contact)
        m_watches.push_back(m_container.listen(callContactProvider(m_id), changed));
    reload();
}

CallPersonModel::~CallPersonModel() = default;

void CallPersonModel::reload()
{
    m_calls = m_container.read(recentCallsProvider);
    m_contacts = callLastValue(m_container.read(callContactsProvider));
    if (m_kind == Kind::contact)
        m_contact = m_container.read(callContactProvider(m_id));
    // Only the presence of the actions is kept, to enable the buttons; runFavourite reads the
    // object itself when it needs it.
    m_hasActions = m_container.read(callUiActionsProvider) != nullptr;
    // Has to follow the reads above, because the rows are built from the members they fill, and
    // precede the signal, so that the history and the other properties agree.
    syncHistory();
    emit changed();
}

// The history rows hold words that are already translated, so they are rebuilt here; the maps look
// their words up when read.
void CallPersonModel::retranslate()
{
    syncHistory();
    emit changed();
}

// Gives none for a contact page, so the other methods can ask without testing the kind first.
std::optional<RecentCall> CallPersonModel::call() const
{
    if (m_kind != Kind::call || !m_calls.hasValue())
        return std::nullopt;
    std::optional<RecentCall> found;
    for (const RecentCall &row : m_calls.value()) {
        if (row.id == m_id)
            found = row;  // the last match
    }
    return found;
}

std::optional<CallContact> CallPersonModel::contact() const
{
    // Two levels of absence: no value yet, or a value that says there is no such contact. Both
    // give none here, and state() tells them apart.
    if (m_kind == Kind::contact)
        return m_contact.hasValue() ? m_contact.value() : std::nullopt;
    // Until the contact list is there, the caller counts as unknown; the reload that follows its
    // arrival can turn the same call into a known person.
    const auto shown = call();
    return shown && m_contacts ? callContactFor(*m_contacts, shown->counterpart) : std::nullopt;
}

QString CallPersonModel::state() const
{
    if (m_kind == Kind::call) {
        if (call())
            return QStringLiteral("ready");
        // A missing row means loading only while no list has arrived. During a refresh with an
        // earlier list at hand, or after an error, it means notFound.
        return m_calls.isLoading() && !m_calls.hasValue() ? QStringLiteral("loading") : QStringLiteral("notFound");
    }
    // A value is looked at before an error, so a contact that is still held stays on show when a
    // later read fails.
    if (m_contact.hasValue())
        return m_contact.value() ? QStringLiteral("ready") : QStringLiteral("notFound");
    return m_contact.hasError() ? QStringLiteral("notFound") : QStringLiteral("loading");
}

// A call's own counterpart comes before the person's first stored phone, so a text goes to the
// number of that call and not to another one of the same person. A call without a counterpart has
// no primary number.
std::optional<QString> CallPersonModel::primaryNumber() const
{
    if (m_kind == Kind::call) {
        const auto shown = call();
        if (shown && shown->counterpart)
            return shown->counterpart;
    }
    const auto person = contact();
    if (m_kind == Kind::contact && person && !person->phones.isEmpty())
        return person->phones.first();
    if (m_kind == Kind::call && person && !person->phones.isEmpty())
        return person->phones.first();
    return std::nullopt;
}

QVariantMap CallPersonModel::person() const
{
    const auto shownCall = call();
    const auto person = contact();
    const std::optional<QString> given = m_kind == Kind::call && shownCall ? shownCall->counterpart : std::nullopt;
    const std::optional<QString> primary = primaryNumber();

    // A known person lists all stored phones, an unknown caller just the number of the call. In
    // the rows the key keeps the number as stored, and the value is the form for reading.
    QStringList numbers = person ? person->phones : QStringList{};
    if (!person && given)
        numbers = {*given};
    QVariantList rows;
    for (const QString &number : numbers)
        rows.append(QVariantMap{{QStringLiteral("key"), number}, {QStringLiteral("value"), numberValue(number)}});

    QString title;
    if (person && !person->name.isEmpty())
        title = person->name;
    else
        title = primary ? formatCallNumber(*primary) : callText(QStringLiteral("call.contact.unknown"));

    QString subtitle;
    // A known person shows their own subtitle, even an empty one; the call is described only when
    // nobody matches.
    if (person) {
        subtitle = person->subtitle.value_or(QString());
    } else if (shownCall) {
        // Spam replaces both the kind word and the country.
        if (shownCall->spam) {
            subtitle = callText(QStringLiteral("call.kind.spam"));
        } else {
            subtitle = callKindWord(shownCall->kind);
            // The country recorded with the call wins; only without one is it worked out from the
            // number.
            const std::optional<QString> country =
                shownCall->counterpartCountry ? shownCall->counterpartCountry : callNumberCountry(shownCall->counterpart);
            if (country && !country->isEmpty())
                subtitle += QStringLiteral(" · ") + callTagCode(*country);
        }
    }
    const bool favourite = person && person->favourite;
    // favouriteShown and addShown exclude each other, since the second needs the contact to be
    // missing; both are false for an unknown caller without a number. Without actions the buttons
    // are disabled and notYet is set.
    return {
        {QStringLiteral("title"), title},
        {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("initials"), callInitials(person ? std::optional<QString>(person->name) : std::nullopt, shownCall && shownCall->spam)},
        {QStringLiteral("blocked"), shownCall && shownCall->spam},
        {QStringLiteral("favouriteShown"), person.has_value()},
        {QStringLiteral("favouriteOn"), favourite},
        {QStringLiteral("favouriteEnabled"), m_hasActions},
        {QStringLiteral("favouriteText"), (favourite ? QStringLiteral("★ ") : QStringLiteral("☆ ")) +
                                               callText(QStringLiteral("call.contact.favorite")).toUpper()},
        {QStringLiteral("numbers"), rows},
        {QStringLiteral("email"), person ? person->email.value_or(QString()) : QString()},
        {QStringLiteral("addShown"), !person && primary.has_value()},
        {QStringLiteral("addEnabled"), m_hasActions},
        {QStringLiteral("textEnabled"), m_hasActions && primary.has_value()},
        {QStringLiteral("notYet"), !m_hasActions},
    };
}

void CallPersonModel::syncHistory()
{
    QList<CallPersonCallRow> rows;
    // Without a call list the history is emptied, so no rows of an earlier list stay behind.
    if (!m_calls.hasValue()) {
        m_history.update(std::move(rows));
        return;
    }
    const auto person = contact();
    QStringList numbers = person ? person->phones : QStringList{};
    const auto shownCall = call();
    if (!person && shownCall && shownCall->counterpart)
        numbers = {*shownCall->counterpart};
    // One set of keys for all phones, so calls with any of a person's numbers land in one history,
    // in the order of the call list.
    QSet<QString> digits;
    for (const QString &number : numbers) {
        const QString key = callNumberKey(number);
        // An empty key in the set would pull in calls whose counterpart has no usable key.
        if (!key.isEmpty())
            digits.insert(key);
    }
    const QDateTime now = m_platform.currentTime();
    for (const RecentCall &row : m_calls.value()) {
        if (!row.counterpart || !digits.contains(callNumberKey(*row.counterpart)))
            continue;
        // Whatever is neither missed nor outgoing gets the incoming word.
        const char *word = row.direction == CallDirection::missed     ? "call.contact.missed"
                           : row.direction == CallDirection::outgoing ? "call.contact.outgoing"
                                                                      : "call.contact.incoming";
        // A call without a positive duration shows a dash instead of a zero time.
        rows.append(CallPersonCallRow{
            row.id,
            callDirectionName(row),
            callText(QLatin1String(word)),
            row.duration.count() > 0 ? callDurationText(row.duration) : QStringLiteral("—"),
            callWhenText(row.startedAt, now),
        });
    }
    m_history.update(std::move(rows));
}

QVariant CallPersonCallRow::value(int role) const
{
    switch (role) {
    case KeyRole:
        return key;
    case DirectionRole:
        return direction;
    case WordRole:
        return word;
    case DurationRole:
        return duration;
    case WhenRole:
        return when;
    default:
        return {};
    }
}

// Has to name the same roles that value answers; a role without a name here cannot be read by name
// in a delegate.
QHash<int, QByteArray> CallPersonCallRow::roleNames()
{
    return {{KeyRole, "key"}, {DirectionRole, "direction"}, {WordRole, "word"}, {DurationRole, "duration"}, {WhenRole, "when"}};
}

QVariantMap CallPersonModel::texts() const
{
    return {
        {QStringLiteral("call"), callText(QStringLiteral("call.contact.call"))},
        {QStringLiteral("text"), callText(QStringLiteral("call.contact.text"))},
        {QStringLiteral("number"), callText(QStringLiteral("call.contact.number"))},
        {QStringLiteral("email"), callText(QStringLiteral("call.contact.email"))},
        {QStringLiteral("add"), QStringLiteral("+ ") + callText(QStringLiteral("call.contact.addToContacts"))},
        {QStringLiteral("recent"), callText(QStringLiteral("call.contact.recent"))},
        {QStringLiteral("notFound"), callText(QStringLiteral("call.contact.notFound"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

void CallPersonModel::text()
{
    const auto primary = primaryNumber();
    // The number is encoded because a bare plus in a query can be read as a blank.
    if (m_hasActions && primary && m_platform.push)
        m_platform.push(QStringLiteral("/call/sms/new?to=") + core::encodeQueryComponent(*primary));
}

// Refused once the number matches a contact, so this way does not lead to a second entry for the
// same person.
void CallPersonModel::addToContacts()
{
    const auto primary = primaryNumber();
    if (m_hasActions && primary && !contact() && m_platform.push)
        m_platform.push(QStringLiteral("/call/contacts/new?number=") + core::encodeQueryComponent(*primary));
}

void CallPersonModel::toggleFavourite()
{
    if (const auto person = contact(); person && m_hasActions)
        runFavourite(*person);
}

// The person is taken by value, because a reload during the await may replace the contact it came
// from. The container is used after the await even if the model is gone, so it has to outlive the
// coroutine.
QCoro::Task<> CallPersonModel::runFavourite(CallContact person)
{
    QPointer<CallPersonModel> self(this);
    core::ProviderContainer &container = m_container;
    const CallToast toast = m_platform.toastFor(parent());
    const auto actions = container.read(callUiActionsProvider);
    if (!actions)
        co_return;
    std::exception_ptr failure;
    try {
        // Asks for the opposite of the state shown. The model does not flip its own copy; the star
        // changes when the providers deliver the new contact.
        QCoro::Task<Json> setting = actions->setFavourite(person.id, !person.favourite);
        co_await std::move(setting);
        bumpCallRefresh(container);
    } catch (...) {
        failure = std::current_exception();
    }
    // A success shows no toast, and a failure is reported only while the model still exists.
    if (failure && self && toast)
        toast(callFailureText(failure), QStringLiteral("error"));
}

void CallPersonModel::back() { m_platform.back(QStringLiteral("/call")); }

CallContactNewModel::CallContactNewModel(core::ProviderContainer &container, CallPlatform platform,
                                         std::optional<QString> number, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    // Written directly and not through setPhone, so a number brought along does not count as
    // touched and raises no error by itself.
    if (number && !number->isEmpty())
        m_phone = formatCallNumber(*number);
    m_actionsWatch = m_container.listen(callUiActionsProvider, [this](const auto &actions) {
        m_hasActions = actions != nullptr;
        emit changed();
    });
    // The listener above covers later changes; this read sets the starting state.
    m_hasActions = m_container.read(callUiActionsProvider) != nullptr;
}

CallContactNewModel::~CallContactNewModel() = default;

QString CallContactNewModel::initials() const { return callInitials(m_name.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(m_name)); }

// The hint waits until the field has been edited, while canSave tests the number from the start.
QString CallContactNewModel::phoneError() const
{
    return m_touched && !callContactE164(m_phone) ? callText(QStringLiteral("call.verify.phoneHint")) : QString();
}

// m_saving is part of the test, so a second save cannot start while one is running.
bool CallContactNewModel::canSave() const
{
    return m_hasActions && !m_saving && !m_name.trimmed().isEmpty() && callContactE164(m_phone).has_value();
}

QVariantMap CallContactNewModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.newContact.title"))},
        {QStringLiteral("name"), callText(QStringLiteral("call.newContact.name"))},
        {QStringLiteral("namePlaceholder"), callText(QStringLiteral("call.newContact.namePlaceholder"))},
        {QStringLiteral("phone"), callText(QStringLiteral("call.newContact.phone"))},
        {QStringLiteral("phoneHint"), callText(QStringLiteral("call.verify.phoneHint"))},
        {QStringLiteral("company"), callText(QStringLiteral("call.newContact.company"))},
        {QStringLiteral("email"), callText(QStringLiteral("call.newContact.email"))},
        {QStringLiteral("optional"), callText(QStringLiteral("call.newContact.optional"))},
        {QStringLiteral("save"), callText(QStringLiteral("call.newContact.save"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

void CallContactNewModel::setName(const QString &text)
{
    m_name = text;
    emit changed();
}

void CallContactNewModel::setPhone(const QString &text)
{
    m_phone = text;
    m_touched = true;
    emit changed();
}

void CallContactNewModel::setCompany(const QString &text)
{
    m_company = text;
    emit changed();
}

void CallContactNewModel::setEmail(const QString &text)
{
    m_email = text;
    emit changed();
}

void CallContactNewModel::save()
{
    const auto phone = callContactE164(m_phone);
    // Tested again here, since the call does not depend on the state of a button; testing phone as
    // well keeps the dereference below valid.
    if (!canSave() || !phone)
        return;
    // Name, company and email are trimmed, and a blank company or email stays unset instead of
    // becoming an empty string. The company goes into the subtitle, the field the person page
    // shows below the name.
    CallContact contact;
    contact.name = m_name.trimmed();
    if (!m_company.trimmed().isEmpty())
        contact.subtitle = m_company.trimmed();
    contact.phones = {*phone};
    if (!m_email.trimmed().isEmpty())
        contact.email = m_email.trimmed();
    runSave(contact);
}

QCoro::Task<> CallContactNewModel::runSave(CallContact contact)
{
    QPointer<CallContactNewModel> self(this);
    core::ProviderContainer &container = m_container;
    // Copied because the signal and the toast at the end run other code that may end this model
    // before back is called.
    const CallPlatform platform = m_platform;
    const CallToast toast = m_platform.toastFor(parent());
    const auto actions = container.read(callUiActionsProvider);
    if (!actions)
        co_return;
    // Set before the await, so a save called in the meantime is turned away by canSave.
    m_saving = true;
    m_error.clear();
    emit changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> creating = actions->createContact(contact);
        co_await std::move(creating);
        // Comes before the test of self: the contact exists now, so the refresh is due even when
        // the page has been closed.
        bumpCallRefresh(container);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_saving = false;
    // After a failure the page stays open with the typed fields untouched, so the user can try
    // again; the next save clears the error.
    if (failure) {
        m_error = callFailureText(failure);
        emit changed();
        co_return;
    }
    emit changed();
    if (toast)
        toast(callText(QStringLiteral("call.newContact.saved")), QStringLiteral("success"));
    platform.back(QStringLiteral("/call"));
}

void CallContactNewModel::close() { m_platform.back(QStringLiteral("/call")); }

}  // namespace ostrel::call
