#pragma once

#include <QString>

#include <optional>

namespace ostrel::esim {

// The promo field of a checkout: the text as typed, and the code applied to the quote (the
// text trimmed, in capitals; none for a blank one).
struct EsimPromoField {
    QString input;
    std::optional<QString> applied;

    // False when the text is unchanged.
    bool setInput(const QString &text)
    {
        if (text == input)
            return false;
        input = text;
        return true;
    }
    void apply()
    {
        const QString code = input.trimmed().toUpper();
        applied = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    }
    void remove()
    {
        input.clear();
        applied.reset();
    }
};

}  // namespace ostrel::esim
