/*
 * Hands the current text tree to QML and signals when it is replaced. The provider shares
 * ownership of one tree, and a refresh stores the new one before emitting the signal, so bindings
 * that read again through the reader already get the new texts.
 */
#include "l10n/translation_provider.h"

#include "l10n/l10n_log.h"

#include <QQmlEngine>

namespace ostrel::l10n {

TextReader::TextReader(TranslationProvider &provider) : provider_(provider) {}

QString TextReader::t(const QString &keyPath, const QVariantMap &arguments) const
{
    if (auto text = provider_.translations().text(keyPath, arguments))
        return *std::move(text);
    qCWarning(lcTexts).noquote() << "[i18n] no text at" << keyPath << "for the arguments" << arguments.keys();
    return keyPath;
}

TranslationProvider::TranslationProvider(LocaleSettings &settings, QObject *parent)
    : QObject(parent), settings_(settings), tree_(settings.currentTranslations()), reader_(*this)
{
    // The reader is a member of the provider, so the QML engine must never take ownership and
    // delete it.
    QQmlEngine::setObjectOwnership(&reader_, QQmlEngine::CppOwnership);
    connect(&settings_, &LocaleSettings::translationsChanged, this, &TranslationProvider::refresh);
}

TranslationProvider &TranslationProvider::instance()
{
    static TranslationProvider *provider = new TranslationProvider(LocaleSettings::instance());
    return *provider;
}

void TranslationProvider::refresh()
{
    auto tree = settings_.currentTranslations();
    // Trees are compared by pointer: the same tree emits nothing and bindings are not
    // re-evaluated.
    if (tree == tree_)
        return;
    tree_ = std::move(tree);
    Q_EMIT changed();
}

void registerTranslationQmlTypes()
{
    qmlRegisterSingletonInstance("Ostrel.L10n", 1, 0, "Texts", &TranslationProvider::instance());
}

}  // namespace ostrel::l10n
