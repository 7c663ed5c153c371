#pragma once

// The functions of the phone-number module (libostrel_phone_numbers), over libphonenumber.
// Each parses `text` with no default region and returns false when it is no such number.
#include <string>

// Possible for its country: the international form ("+44 20 7946 0958") and the region code.
using OstrelPhoneInternational = bool (*)(const std::string &text, std::string *formatted, std::string *region);
// Valid: the national form ("020 7946 0958") and the calling code.
using OstrelPhoneNational = bool (*)(const std::string &text, std::string *national, int *callingCode);
