#include "l10n/text_tree.h"

#include "l10n/l10n_log.h"

#include <array>

Q_LOGGING_CATEGORY(lcTexts, "ostrel.l10n", QtInfoMsg)

namespace ostrel::l10n {

namespace {

// References between downloaded texts nest at most this deep; deeper is treated as a cycle.
constexpr int kMaxReferenceDepth = 16;

QString fillEnglish(const TextTemplate &form, std::span<const QString> values)
{
    if (form.pieceCount == 0)
        return QString::fromRawData(form.text.data(), form.text.size());
    const std::span<const TemplatePiece> pieces(form.pieces, form.pieceCount);
    qsizetype size = 0;
    for (const TemplatePiece &piece : pieces) {
        if (piece.param < 0)
            size += piece.length;
        else if (std::size_t(piece.param) < values.size())
            size += values[std::size_t(piece.param)].size();
    }
    QString out;
    out.reserve(size);
    for (const TemplatePiece &piece : pieces) {
        if (piece.param < 0)
            out.append(form.text.mid(piece.begin, piece.length));
        else if (std::size_t(piece.param) < values.size())
            out.append(values[std::size_t(piece.param)]);
    }
    return out;
}

qint64 itemKey(int entry, int item)
{
    return (qint64(entry) << 20) | qint64(item);
}

const TextTemplate *englishPluralForm(const TextEntry &entry, double count)
{
    const auto form = [&](PluralForm f) -> const TextTemplate * {
        const TextTemplate &t = entry.forms[int(f)];
        return t.text.isNull() ? nullptr : &t;
    };
    // The English cardinal rule: "one" for 1, "other" for every other count, 0 included.
    if (count == 1)
        if (const auto *one = form(PluralForm::One))
            return one;
    return form(PluralForm::Other);
}

}  // namespace

QString textForm(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    default:
        return value.toString();
    }
}

QString textForm(double value)
{
    return QVariant(value).toString();
}

int TextEntry::parameterIndex(QStringView name) const
{
    for (int i = 0; i < paramCount; ++i) {
        if (params[i] == name)
            return i;
    }
    return -1;
}

// The entries an override read is resolving, to stop reference cycles.
struct TextTree::Resolution {
    std::array<qint64, kMaxReferenceDepth> stack{};
    int depth = 0;
    bool failed = false;

    bool enter(qint64 key)
    {
        for (int i = 0; i < depth; ++i) {
            if (stack[std::size_t(i)] == key) {
                failed = true;  // a reference leads back to a text being read
                return false;
            }
        }
        if (depth == kMaxReferenceDepth) {
            failed = true;
            return false;
        }
        stack[std::size_t(depth++)] = key;
        return true;
    }
    void leave() { --depth; }
};

struct TextTree::Arguments {
    const TextEntry &entry;
    std::span<const QString> values;
    std::optional<double> count;

    const QString *find(QStringView name) const
    {
        const int index = entry.parameterIndex(name);
        return index >= 0 && std::size_t(index) < values.size() ? &values[std::size_t(index)] : nullptr;
    }
};

TextTree::TextTree(Key, const TextCatalogue &catalogue, AppLocale locale, std::shared_ptr<const OverrideStore> store)
    : catalogue_(catalogue), locale_(locale), store_(store ? std::move(store) : std::make_shared<const OverrideStore>())
{
    if (store_->isEmpty())
        return;
    byEntry_.assign(std::size_t(catalogue_.size()), nullptr);
    for (auto it = store_->nodes().cbegin(); it != store_->nodes().cend(); ++it) {
        const auto ref = catalogue_.find(it.key());
        if (!ref)
            continue;
        if (ref->item < 0)
            byEntry_[std::size_t(ref->entry)] = &it.value();
        else
            byItem_.insert(itemKey(ref->entry, ref->item), &it.value());
    }
}

const OverrideNode *TextTree::overrideFor(int entry) const
{
    return byEntry_.empty() ? nullptr : byEntry_[std::size_t(entry)];
}

QString TextTree::plain(int entry) const
{
    return read(entry, {}, std::nullopt);
}

QString TextTree::format(int entry, std::initializer_list<QString> arguments) const
{
    return read(entry, std::span<const QString>(arguments.begin(), arguments.size()), std::nullopt);
}

QString TextTree::plural(int entry, double count, std::initializer_list<QString> arguments) const
{
    return read(entry, std::span<const QString>(arguments.begin(), arguments.size()), count);
}

QString TextTree::read(int entry, std::span<const QString> arguments, std::optional<double> count) const
{
    const Arguments args{catalogue_.entry(entry), arguments, count};
    if (overrideFor(entry)) {
        Resolution resolution;
        auto text = readOverride(entry, args, resolution);
        if (text && !resolution.failed)
            return *std::move(text);
        if (resolution.failed)
            qCDebug(lcTexts) << "[i18n] override of" << args.entry.keyPath
                             << "refers in a cycle or to a text whose arguments are not at hand; using English";
    }
    return english(args);
}

QString TextTree::english(const Arguments &args) const
{
    const TextEntry &e = args.entry;
    if (e.kind == TextKind::Plural) {
        const TextTemplate *form = englishPluralForm(e, args.count.value_or(0));
        return form ? fillEnglish(*form, args.values) : QString();
    }
    if (e.kind == TextKind::List)
        return QString();
    return fillEnglish(e.forms[0], args.values);
}

std::optional<QString> TextTree::readOverride(int entry, const Arguments &args, Resolution &resolution) const
{
    const OverrideNode *node = overrideFor(entry);
    if (!node)
        return std::nullopt;
    const TextEntry &e = args.entry;
    const OverrideTemplate *form = nullptr;
    if (e.kind == TextKind::Plural) {
        if (node->kind != OverrideNode::Kind::Plural) {
            qCDebug(lcTexts) << "[i18n] override of" << e.keyPath << "is not a plural; ignored";
            return std::nullopt;
        }
        if (!args.count)
            return std::nullopt;
        const double count = *args.count;
        // The tree's locale picks the form: "zero" only where its rule has that category.
        if (const auto &picked = node->forms[int(cardinalPluralForm(locale_, count))])
            form = &*picked;
        else if (const auto &other = node->forms[int(PluralForm::Other)])
            form = &*other;
        if (!form)
            return std::nullopt;
    } else if (e.kind == TextKind::Plain || e.kind == TextKind::Params) {
        if (node->kind != OverrideNode::Kind::Text) {
            qCDebug(lcTexts) << "[i18n] override of" << e.keyPath << "is not a text; ignored";
            return std::nullopt;
        }
        form = &node->text;
    } else {
        return std::nullopt;
    }
    if (!resolution.enter(itemKey(entry, 0xFFFFF)))
        return std::nullopt;
    auto text = fill(*form, args, resolution);
    resolution.leave();
    return text;
}

std::optional<QString> TextTree::fill(const OverrideTemplate &text, const Arguments &args, Resolution &resolution) const
{
    if (text.pieces.empty())
        return QString();
    if (text.pieces.size() == 1 && text.pieces.front().kind == OverrideTemplate::PieceKind::Literal)
        return text.pieces.front().text;  // shared, not copied
    QString out;
    for (const auto &piece : text.pieces) {
        switch (piece.kind) {
        case OverrideTemplate::PieceKind::Literal:
            out += piece.text;
            break;
        case OverrideTemplate::PieceKind::Param:
            if (const QString *value = args.find(piece.text))
                out += *value;
            else
                out += piece.asWritten;
            break;
        case OverrideTemplate::PieceKind::Reference: {
            auto resolved = resolveReference(piece.text, args, resolution);
            if (resolution.failed)
                return std::nullopt;
            out += resolved ? *resolved : piece.asWritten;
            break;
        }
        }
    }
    return out;
}

// What a reference inside an override stands for: the text at that key path in this tree,
// a text with arguments filled from the arguments at hand. Nothing when the path names no
// text (the reference then stays as written); a failure when the referenced text needs an
// argument that is not at hand, or the references run in a cycle.
std::optional<QString> TextTree::resolveReference(const QString &keyPath, const Arguments &args,
                                                  Resolution &resolution) const
{
    const auto ref = catalogue_.find(keyPath);
    if (!ref)
        return std::nullopt;
    const TextEntry &target = catalogue_.entry(ref->entry);
    if (ref->item >= 0) {
        auto item = readItemOverride(ref->entry, ref->item, resolution);
        if (resolution.failed)
            return std::nullopt;
        return item ? *item : QString(target.forms[ref->item].text.toString());
    }
    if (target.kind == TextKind::List)
        return std::nullopt;

    std::vector<QString> values;
    values.reserve(target.paramCount);
    for (QStringView name : target.parameters()) {
        const QString *value = args.find(name);
        if (!value) {
            resolution.failed = true;
            return std::nullopt;
        }
        values.push_back(*value);
    }
    std::optional<double> count;
    if (target.kind == TextKind::Plural) {
        count = args.count;
        if (!count) {
            bool ok = false;
            const QString *n = args.find(AppLocaleUtils::instance().buildConfig().pluralCountArgument);
            const double parsed = n ? n->toDouble(&ok) : 0;
            if (!ok) {
                resolution.failed = true;
                return std::nullopt;
            }
            count = parsed;
        }
    }
    const Arguments targetArgs{target, values, count};
    auto text = readOverride(ref->entry, targetArgs, resolution);
    if (resolution.failed)
        return std::nullopt;
    return text ? *std::move(text) : english(targetArgs);
}

std::optional<QString> TextTree::readItemOverride(int entry, int item, Resolution &resolution) const
{
    const TextEntry &e = catalogue_.entry(entry);
    const Arguments none{e, {}, std::nullopt};
    const OverrideTemplate *form = nullptr;
    if (const OverrideNode *own = byItem_.value(itemKey(entry, item))) {
        if (own->kind == OverrideNode::Kind::Text)
            form = &own->text;
    }
    if (!form) {
        const OverrideNode *whole = overrideFor(entry);
        if (whole && whole->kind == OverrideNode::Kind::List && whole->itemsArePlain
            && whole->items.size() == std::size_t(e.formCount))
            form = &whole->items[std::size_t(item)];
    }
    if (!form)
        return std::nullopt;
    if (!resolution.enter(itemKey(entry, item)))
        return std::nullopt;
    auto text = fill(*form, none, resolution);
    resolution.leave();
    return text;
}

QStringList TextTree::list(int entry) const
{
    const TextEntry &e = catalogue_.entry(entry);
    if (const OverrideNode *node = overrideFor(entry)) {
        if (node->kind != OverrideNode::Kind::List || !node->itemsArePlain) {
            qCDebug(lcTexts) << "[i18n] override of" << e.keyPath << "is not a list of texts; ignored";
        } else if (node->items.size() != std::size_t(e.formCount)) {
            // Readers index the list by position (month number - 1): a list of another
            // length would let them read past its end or show the wrong item.
            qCDebug(lcTexts) << "[i18n] override of" << e.keyPath << "has" << node->items.size()
                             << "items instead of" << e.formCount << "; ignored";
        } else {
            const Arguments none{e, {}, std::nullopt};
            Resolution resolution;
            QStringList items;
            items.reserve(e.formCount);
            resolution.enter(itemKey(entry, 0xFFFFF));
            for (const auto &item : node->items) {
                auto text = fill(item, none, resolution);
                if (!text || resolution.failed)
                    break;
                items.append(*std::move(text));
            }
            if (!resolution.failed && items.size() == e.formCount)
                return items;
        }
    }
    QStringList items;
    items.reserve(e.formCount);
    for (int i = 0; i < e.formCount; ++i)
        items.append(QString::fromRawData(e.forms[i].text.data(), e.forms[i].text.size()));
    return items;
}

QString TextTree::listItem(int entry, int item) const
{
    const TextEntry &e = catalogue_.entry(entry);
    if (item < 0 || item >= e.formCount)
        return QString();
    if (!byEntry_.empty()) {
        Resolution resolution;
        auto text = readItemOverride(entry, item, resolution);
        if (text && !resolution.failed)
            return *std::move(text);
    }
    return QString::fromRawData(e.forms[item].text.data(), e.forms[item].text.size());
}

LookupResult TextTree::lookup(QStringView keyPath) const
{
    const auto ref = catalogue_.find(keyPath);
    if (!ref)
        return std::monostate{};
    if (ref->item >= 0)
        return listItem(ref->entry, ref->item);
    switch (catalogue_.entry(ref->entry).kind) {
    case TextKind::Plain:
        return plain(ref->entry);
    case TextKind::Params:
    case TextKind::Plural:
        return TextFunction(shared_from_this(), ref->entry);
    case TextKind::List:
        break;
    }
    return std::monostate{};
}

std::optional<QString> TextTree::text(QStringView keyPath, const QVariantMap &arguments) const
{
    LookupResult result = lookup(keyPath);
    if (auto *text = std::get_if<QString>(&result))
        return *std::move(text);
    if (auto *function = std::get_if<TextFunction>(&result))
        return (*function)(arguments);
    return std::nullopt;
}

QStringList TextFunction::parameterNames() const
{
    QStringList names;
    for (QStringView name : tree_->catalogue().entry(entry_).parameters())
        names.append(name.toString());
    return names;
}

std::optional<QString> TextFunction::operator()(const QVariantMap &arguments) const
{
    const TextEntry &entry = tree_->catalogue().entry(entry_);
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        if (entry.parameterIndex(it.key()) < 0)
            return std::nullopt;
    }
    std::vector<QString> values;
    values.reserve(entry.paramCount);
    for (QStringView name : entry.parameters()) {
        const auto it = arguments.constFind(name.toString());
        if (it == arguments.cend() || !it->isValid() || it->isNull())
            return std::nullopt;
        values.push_back(textForm(*it));
    }
    std::optional<double> count;
    if (entry.kind == TextKind::Plural) {
        bool ok = false;
        const double n = arguments.value(AppLocaleUtils::instance().buildConfig().pluralCountArgument.toString()).toDouble(&ok);
        if (!ok)
            return std::nullopt;
        count = n;
    }
    return tree_->read(entry_, values, count);
}

}  // namespace ostrel::l10n
