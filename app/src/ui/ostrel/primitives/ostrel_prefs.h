#pragma once

#include "ui/ostrel/primitives/ostrel_tokens.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrel::ui {

// The appearance preferences. The default (system, technical) stands in wherever they are not
// loaded yet or could not be read.
struct OstrelPrefs {
    OstrelMode mode = OstrelMode::System;
    OstrelTone tone = OstrelTone::Technical;

    OstrelPrefs copyWith(OstrelMode newMode) const { return {newMode, tone}; }
    friend bool operator==(const OstrelPrefs &, const OstrelPrefs &) = default;
};

// The brand copy of one tone.
struct OstrelCopy {
    QString brand;
    QString tagline;  // empty where the screen shows a localised line instead

    static OstrelCopy forTone(OstrelTone tone);
};

// The copy decks for QML: OstrelBrand.brand(OstrelTone.Bold) is "OSTREL".
class OstrelBrand : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString brand(ostrel::ui::OstrelTone tone) const { return OstrelCopy::forTone(tone).brand; }
    Q_INVOKABLE QString tagline(ostrel::ui::OstrelTone tone) const { return OstrelCopy::forTone(tone).tagline; }
};

}  // namespace ostrel::ui
