#pragma once

#include "l10n/locale_settings.h"

#include <QLocale>
#include <QObject>
#include <QVariantMap>

namespace ostrel::l10n {

class TranslationProvider;

// What QML reads texts through: Texts.tr.t("update.available.title", { version: v }).
// Reading `tr` makes a binding depend on it; it notifies on a locale switch and on new
// downloaded texts for the current locale, so every binding reads its text again.
class TextReader : public QObject {
    Q_OBJECT

public:
    explicit TextReader(TranslationProvider &provider);

    // The text at a key path, with named arguments for a text that takes them. A key path
    // that names no text, or arguments that do not fit, give the key path itself and a
    // warning, so the fault shows on screen and in the log.
    Q_INVOKABLE QString t(const QString &keyPath, const QVariantMap &arguments = {}) const;

private:
    TranslationProvider &provider_;
};

// The tree currently shown, handed to every view: QML through the singleton "Texts" of the
// module Ostrel.L10n, C++ view models through translations() and the changed() signal.
class TranslationProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::l10n::TextReader *tr READ reader NOTIFY changed)
    Q_PROPERTY(QString languageTag READ languageTag NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)

public:
    explicit TranslationProvider(LocaleSettings &settings, QObject *parent = nullptr);
    static TranslationProvider &instance();  // over LocaleSettings::instance()

    const Translations &translations() const { return *tree_; }
    std::shared_ptr<const Translations> tree() const { return tree_; }
    AppLocale locale() const { return tree_->locale(); }
    QLocale toolkitLocale() const { return l10n::toolkitLocale(locale()); }

    TextReader *reader() { return &reader_; }
    QString languageTag() const { return l10n::languageTag(locale()); }
    QString localeName() const { return underscoreTag(locale()); }  // for Qt.locale()

Q_SIGNALS:
    void changed();

private:
    void refresh();

    LocaleSettings &settings_;
    std::shared_ptr<const Translations> tree_;
    TextReader reader_;
};

// Registers the singleton Texts (TranslationProvider::instance()) in the QML module
// Ostrel.L10n. Call once before the first QML engine loads.
void registerTranslationQmlTypes();

}  // namespace ostrel::l10n
