#pragma once

// The English text tree with its accessors, generated from app/assets/l10n/base_texts.txt.
#include "gen/translations/translations_en.h"

namespace ostrel::l10n {

// The current locale's tree, for code that runs outside a view (error messages, the country
// and region helpers): tr().common().retry(). The handle keeps that tree alive, so a
// coroutine may hold it (or a group taken from it) across a co_await; it then reads the texts
// of its start, while a locale switch or new downloaded texts give later calls a newer tree.
TranslationsHandle tr();

}  // namespace ostrel::l10n
