// Downloaded texts as the app takes them: the input is the bundle answer ({"locale",
// "version", "bundle"}); its texts go through the validator built from the English texts
// below, as they are cached and applied, and what it accepts becomes the override store of
// a catalogue with a list in it. Only a malformed map may be refused (OverrideMapError), and
// the store holds only key paths that were accepted (or the lists and plurals they make up).
#include "features/settings/application/i18n_bundle_validator.h"
#include "l10n/override_store.h"

#include <models/i18n_bundle.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ostrel;

namespace {

constexpr char kEnglish[] = R"({
  "home": {"title": "Welcome, {name}", "body": "See @:home.title and @:{common.ok}.", "empty": ""},
  "common": {"ok": "OK", "cancel": "Cancel", "retry": "Try again in {seconds} s"},
  "account": {"months": {"0": "January", "1": "February", "2": "March"}},
  "items": {"count": {"one": "{n} item", "other": "{n} items", "zero": "No items"}},
  "menu": {"0": {"label": "Open"}, "1": {"label": "Close {what}"}},
  "deep": {"a": {"b": {"c": {"d": "Four {x} {y}"}}}}
})";

const settings::I18nBundleValidator &validator()
{
    static const settings::I18nBundleValidator instance = settings::I18nBundleValidator::fromEnglishJson(kEnglish);
    return instance;
}

// The catalogue's one list, "account.months", of three items.
const l10n::TextCatalogue &catalogue()
{
    static const l10n::TextTemplate forms[] = {{u"January", nullptr, 0}, {u"February", nullptr, 0}, {u"March", nullptr, 0}};
    static const l10n::TextEntry entries[] = {
        {u"account.months", l10n::TextKind::List, true, 0, nullptr, 3, forms},
        {u"home.title", l10n::TextKind::Plain, true, 0, nullptr, 1, forms},
    };
    static const l10n::TextCatalogue instance(entries, std::size(entries));
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const api::Json answer = api::Json::parse(data, data + size, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        return 0;
    api::I18nBundle bundle;
    try {
        bundle = api::I18nBundle::fromJson(answer);
    } catch (const api::JsonReadError &) {
        return 0;
    }
    bundle.toJson().dump();
    QMap<QString, QString> texts;
    for (const auto &[key, text] : validator().filter(bundle.bundle)) {
        if (text.trimmed().isEmpty())
            abort();
        texts.insert(key, text);
    }
    try {
        const l10n::OverrideStore store = l10n::OverrideStore::fromFlatMap(texts, &catalogue());
        for (auto it = store.nodes().cbegin(); it != store.nodes().cend(); ++it) {
            if (!texts.contains(it.key()) && !it.key().startsWith(QStringLiteral("account.months"))
                && !it.key().startsWith(QStringLiteral("items.count")) && !it.key().startsWith(QStringLiteral("menu")))
                abort();
        }
    } catch (const l10n::OverrideMapError &) {
    }
    return 0;
}
