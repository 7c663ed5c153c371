/*
 * Turns number text into the forms the app needs: a destination to send, a display form, a
 * country, a comparison key and a price. The dialling helpers apply plain character rules to a
 * cleaned text. The display form and the country come from a function looked up in the
 * phone-numbers module; without it the text stays as it is and the country is empty. The rate
 * provider uses the dialling helpers to decide whether to ask the call server.
 */
#include "features/call/application/call_dialling.h"

#include "features/call/application/call_providers.h"

#include "core/platform/app_module.h"
#include "modules/phone_numbers_module.h"

#include <QtConcurrent/QtConcurrentRun>

namespace ostrel::call {

namespace {

QString cleaned(const QString &dialled)
{
    QString out;
    out.reserve(dialled.size());
    for (const QChar c : dialled) {
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
            c == QLatin1Char('.'))
            continue;
        out.append(c);
    }
    return out;
}

bool allDigits(const QString &text)
{
    // Refusing an empty text keeps a bare "+" or "00" from counting as an international dial.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A number that starts with "+" and whose length is valid for its country: its international
// form and its region code, as asked for.
bool parsedInternational(const QString &text, std::string *formatted, std::string *region)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('+')))
        return false;
    // Looked up once, for the first text that starts with "+", and kept for the process. A null
    // result is kept too, and every later parse then reports false.
    static const auto parse = reinterpret_cast<OstrelPhoneInternational>(
        platform::appModuleFunction("ostrel_phone_numbers", "ostrelPhoneInternational"));
    return parse && parse(trimmed.toStdString(), formatted, region);
}

}  // namespace

bool isInternationalDial(const QString &dialled)
{
    const QString text = cleaned(dialled);
    QString rest;
    if (text.startsWith(QLatin1Char('+')))
        rest = text.mid(1);
    else if (text.startsWith(QLatin1String("00")))
        rest = text.mid(2);
    else
        return false;
    // "0044 20-7946" leaves "44207946" here and goes abroad; "+1 (212) 555" leaves "1212555" and
    // does not.
    return allDigits(rest) && !rest.startsWith(QLatin1Char('1'));
}

QString dialE164(const QString &dialled)
{
    const QString text = cleaned(dialled);
    // A text with neither prefix is only cleaned; no country code is added to it.
    if (text.startsWith(QLatin1String("00")))
        return QLatin1Char('+') + text.mid(2);
    return text;
}

int dialDigits(const QString &dialled)
{
    int count = 0;
    for (const QChar c : dialled)
        count += c >= QLatin1Char('0') && c <= QLatin1Char('9') ? 1 : 0;
    return count;
}

QString formatCallNumber(const QString &number)
{
    // "+", the calling code, a blank and the national significant number grouped as its
    // country writes it, without the trunk prefix.
    std::string formatted;
    if (!parsedInternational(number, &formatted, nullptr))
        return number;
    return QString::fromStdString(formatted);
}

std::optional<QString> formatCallNumberOrNull(const std::optional<QString> &number)
{
    if (!number)
        return std::nullopt;
    return formatCallNumber(*number);
}

std::optional<QString> callNumberCountry(const std::optional<QString> &number)
{
    if (!number)
        return std::nullopt;
    std::string region;
    if (!parsedInternational(*number, nullptr, &region))
        return std::nullopt;
    // A number can parse and still have no country: "001" stands for the whole world and "ZZ" for
    // an unknown region.
    if (region.empty() || region == "001" || region == "ZZ")
        return std::nullopt;
    return QString::fromStdString(region).toUpper();
}

// Only the side effect counts, so the result is dropped. The sample must start with "+", or
// parsedInternational would return before its lookup.
void loadPhoneNumbersInBackground()
{
    // The first parse maps the library and reads its metadata: tens of milliseconds.
    (void)QtConcurrent::run([] { parsedInternational(QStringLiteral("+442079460958"), nullptr, nullptr); });
}

QString callNumberKey(const QString &number)
{
    QString digits;
    for (const QChar c : number) {
        // Signs and blanks drop out, so "+44 20-79" and "442079" both give "442079".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

QString callTagCode(const QString &isoCountry)
{
    const QString code = isoCountry.toUpper();
    return code == QLatin1String("GB") ? QStringLiteral("UK") : code;
}

const core::AsyncFamily<DestinationRate, DestinationRateArgs> destinationRateProvider{
    "destinationRateProvider",
    [](core::Ref &ref, const DestinationRateArgs &args) -> QCoro::Task<DestinationRate> {
        if (!isInternationalDial(args.to))
            co_return DestinationRate{};
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        try {
            QCoro::Task<std::optional<CallRate>> asking = repository->rate(args.kind, dialE164(args.to));
            // Awaited into a local first: a co_await inside a braced initialiser loses its
            // temporary with this compiler.
            std::optional<CallRate> rate = co_await std::move(asking);
            co_return DestinationRate{std::move(rate), std::nullopt};
        } catch (const CallApiException &refused) {
            // Both handlers turn a failed request into a value, so watchers get an empty rate
            // rather than an error; only a refusal keeps its reason.
            co_return DestinationRate{std::nullopt, refused.reason()};
        } catch (...) {
        }
        co_return DestinationRate{};
    },
    core::ProviderOptions{.autoDispose = true}};

}  // namespace ostrel::call
