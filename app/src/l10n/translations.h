#pragma once

// The English text tree with its accessors, generated from app/assets/l10n/base_texts.txt.
#include "gen/translations/translations_en.h"

namespace ostrel::l10n {

// The current locale's tree, for code that runs outside a view (error messages, the country
// and region helpers). It always reads the latest tree; keep the reference no longer than
// the statement that uses it, since a locale switch or new downloaded texts replace it.
const Translations &tr();

}  // namespace ostrel::l10n
