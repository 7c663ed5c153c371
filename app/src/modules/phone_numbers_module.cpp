// libphonenumber (with protobuf and abseil under it), as a module that the app loads on its
// first phone number.
#include "phone_numbers_module.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

extern "C" __attribute__((visibility("default"))) bool ostrelPhoneInternational(const std::string &text, std::string *formatted,
                                                                                std::string *region)
{
    const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    // "ZZ" is the library's unknown region, so "+44 20 7946 0958" parses but "020 7946 0958" fails
    // for want of a calling code. Possible is a check of length, looser than the validity asked
    // for below.
    if (util.Parse(text, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR ||
        util.IsPossibleNumberWithReason(number) != PhoneNumberUtil::IS_POSSIBLE)
        return false;
    if (formatted)
        util.Format(number, PhoneNumberUtil::INTERNATIONAL, formatted);
    // Where several regions share a calling code, a possible number may match none of them; the
    // region is then "ZZ" though the result is true.
    if (region)
        util.GetRegionCodeForNumber(number, region);
    return true;
}

extern "C" __attribute__((visibility("default"))) bool ostrelPhoneNational(const std::string &text, std::string *national,
                                                                           int *callingCode)
{
    const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    if (util.Parse(text, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR || !util.IsValidNumber(number))
        return false;
    // Both outputs are written without a null check, unlike the optional ones above; on false
    // neither is touched.
    util.Format(number, PhoneNumberUtil::NATIONAL, national);
    *callingCode = number.country_code();
    return true;
}
