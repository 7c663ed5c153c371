/*
 * Converts one locale's texts from JSON and back, using the same three keys both ways.
 */
#include "i18n_bundle.h"

#include "util/record_read.h"

namespace ostrel::api {

I18nBundle I18nBundle::fromJson(const Json &object)
{
    I18nBundle bundle;
    bundle.locale = readText(object, "locale").value_or(QString());
    bundle.version = readInteger(object, "version").value_or(0);
    // A "bundle" of another kind is dropped without an error, leaving the empty object.
    if (const Json *texts = presentMember(object, "bundle"); texts && texts->is_object())
        bundle.bundle = *texts;
    return bundle;
}

Json I18nBundle::toJson() const
{
    return Json{{"locale", locale.toStdString()}, {"version", version}, {"bundle", bundle}};
}

}  // namespace ostrel::api
