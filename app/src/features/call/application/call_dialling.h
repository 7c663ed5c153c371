#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"

#include <QString>

#include <optional>
#include <tuple>

namespace ostrel::call {

// Whether a dialled text goes abroad: "+" or "00", then digits that do not start with "1"
// (numbers of the North American plan count as domestic). Blanks, "-", "(", ")" and "." are
// ignored.
bool isInternationalDial(const QString &dialled);
// The destination sent to the call server: the cleaned text, a leading "00" as "+".
QString dialE164(const QString &dialled);
int dialDigits(const QString &dialled);

// "+", the country calling code, a blank and the national form, for a number that starts
// with "+" and has a valid length for its country; else the text unchanged.
QString formatCallNumber(const QString &number);
std::optional<QString> formatCallNumberOrNull(const std::optional<QString> &number);
// The ISO code of the number's region, upper case; nothing when it does not parse or has
// no country.
std::optional<QString> callNumberCountry(const std::optional<QString> &number);
// The digits only: the same number written two ways compares equal.
QString callNumberKey(const QString &number);
// The code in upper case, "GB" shown as "UK".
QString callTagCode(const QString &isoCountry);

// Loads the phone-number module and its tables in the thread pool, so that the first number
// the phone pages show does not wait for them on the window's thread.
void loadPhoneNumbersInBackground();

// The price or the refusal of one destination.
struct DestinationRate {
    std::optional<CallRate> callRate;
    std::optional<QString> refusal;
    friend bool operator==(const DestinationRate &, const DestinationRate &) = default;
};

struct DestinationRateArgs {
    QString kind;  // "voice" or "sms"
    QString to;
    friend bool operator<(const DestinationRateArgs &a, const DestinationRateArgs &b)
    {
        return std::tie(a.kind, a.to) < std::tie(b.kind, b.to);
    }
};
// Empty for a domestic dial (nothing is asked); the call server's rate, or its refusal
// reason; empty on any other failure.
extern const core::AsyncFamily<DestinationRate, DestinationRateArgs> destinationRateProvider;

}  // namespace ostrel::call
