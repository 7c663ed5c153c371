#pragma once

#include "l10n/app_locale.h"
#include "l10n/override_store.h"
#include "l10n/text_catalogue.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <variant>

namespace ostrel::l10n {

class TextTree;

// The text form of an argument: a text unchanged, a whole number in plain decimal digits,
// any other value as QVariant shows it.
QString textForm(const QVariant &value);
QString textForm(double value);

// A text that takes named arguments, answered by the lookup by key path. It keeps the tree
// it came from, so it goes on reading that tree's overrides after a newer tree replaced it.
class TextFunction {
public:
    TextFunction(std::shared_ptr<const TextTree> tree, int entry) : tree_(std::move(tree)), entry_(entry) {}

    QStringList parameterNames() const;
    // Every parameter must be given, none may be null and no other name may be: otherwise
    // the call gives nothing.
    std::optional<QString> operator()(const QVariantMap &arguments) const;

private:
    std::shared_ptr<const TextTree> tree_;
    int entry_;
};

// Nothing (no text at that key path), a text, or a function of named arguments.
using LookupResult = std::variant<std::monostate, QString, TextFunction>;

// The part of a locale's text tree that does not depend on the catalogue's shape: its
// metadata (locale, override store), the rule every text follows, and the lookup by key
// path. The generated class of each catalogue adds one accessor per namespace.
class TextTree : public std::enable_shared_from_this<TextTree> {
protected:
    // Trees are only made through the generated create(), so that they are always shared.
    struct Key {
        explicit Key() = default;
    };

public:
    TextTree(Key, const TextCatalogue &catalogue, AppLocale locale, std::shared_ptr<const OverrideStore> store);
    TextTree(const TextTree &) = delete;
    TextTree &operator=(const TextTree &) = delete;
    virtual ~TextTree() = default;

    AppLocale locale() const { return locale_; }
    const OverrideStore &overrides() const { return *store_; }
    const TextCatalogue &catalogue() const { return catalogue_; }

    // The lookup by key path (list items by "list.path.N").
    LookupResult lookup(QStringView keyPath) const;
    LookupResult operator[](QStringView keyPath) const { return lookup(keyPath); }
    LookupResult operator[](const QString &keyPath) const { return lookup(keyPath); }
    // The text at a key path, with the arguments of a text that takes them; nothing when the
    // path names no text or the arguments do not fit.
    std::optional<QString> text(QStringView keyPath, const QVariantMap &arguments = {}) const;

    // The leaf rule, as the generated accessors call it. Arguments are the text forms of
    // the entry's parameters, in template order.
    QString plain(int entry) const;
    QString format(int entry, std::initializer_list<QString> arguments) const;
    QString plural(int entry, double count, std::initializer_list<QString> arguments) const;
    QStringList list(int entry) const;
    QString listItem(int entry, int item) const;

    // The same with arguments collected into a span (the function path and references).
    QString read(int entry, std::span<const QString> arguments, std::optional<double> count) const;

private:
    struct Resolution;
    struct Arguments;

    const OverrideNode *overrideFor(int entry) const;
    std::optional<QString> readOverride(int entry, const Arguments &args, Resolution &resolution) const;
    std::optional<QString> readItemOverride(int entry, int item, Resolution &resolution) const;
    std::optional<QString> fill(const OverrideTemplate &text, const Arguments &args, Resolution &resolution) const;
    std::optional<QString> resolveReference(const QString &keyPath, const Arguments &args, Resolution &resolution) const;
    QString english(const Arguments &args) const;

    const TextCatalogue &catalogue_;
    AppLocale locale_;
    std::shared_ptr<const OverrideStore> store_;
    // Overrides by entry id and by list item, so that a read costs one index, not a hash.
    std::vector<const OverrideNode *> byEntry_;
    QHash<qint64, const OverrideNode *> byItem_;
};

}  // namespace ostrel::l10n
