#include "l10n/override_store.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace ostrel::l10n {

namespace {

bool isIdentifierChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
    return first ? letter : letter || (u >= '0' && u <= '9');
}

bool isKeyPathChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.';
}

// Nested form of the flat map, before lists and plurals are told apart from groups.
struct Nested {
    std::optional<QString> text;                        // a leaf
    std::map<QString, std::unique_ptr<Nested>> children;  // a group, list or plural
};

std::optional<int> listIndex(const QString &segment)
{
    bool ok = false;
    const int index = segment.toInt(&ok);
    if (!ok || index < 0)
        return std::nullopt;
    for (QChar c : segment) {
        if (!c.isDigit())
            return std::nullopt;
    }
    return index;
}

const std::array<QStringView, 6> kFormNames = {u"zero", u"one", u"two", u"few", u"many", u"other"};

int pluralFormIndex(const QString &key)
{
    for (std::size_t i = 0; i < kFormNames.size(); ++i) {
        if (key == kFormNames[i])
            return int(i);
    }
    return -1;
}

void flatten(const QString &path, const Nested &node, OverrideStore &store, const TextCatalogue *catalogue);

// Texts under item keys of one of the catalogue's lists ("account.months.3") that do not make
// up the whole list: each is the override of that item alone, as the lookup reads it.
bool asItemTexts(const QString &path, const Nested &node, OverrideStore &store, const TextCatalogue *catalogue)
{
    if (!catalogue)
        return false;
    for (const auto &[key, child] : node.children) {
        const auto ref = catalogue->find(QString(path + u'.' + key));
        if (!child->text || !ref || ref->item < 0)
            return false;
    }
    for (const auto &[key, child] : node.children)
        store.insert(path + u'.' + key, OverrideNode::makeText(*child->text));
    return true;
}

// A node whose keys are all whole numbers is a list; its items must run from 0 without gaps,
// unless they are items of one of the catalogue's lists.
bool asList(const QString &path, const Nested &node, OverrideStore &store, const TextCatalogue *catalogue)
{
    int numeric = 0;
    for (const auto &[key, child] : node.children) {
        if (listIndex(key))
            ++numeric;
    }
    if (numeric == 0)
        return false;
    if (numeric != int(node.children.size()))
        throw OverrideMapError("list and group under one key path: " + path.toStdString());
    // Only a list of the catalogue's own length replaces it; fewer items override just those.
    if (catalogue) {
        const auto ref = catalogue->find(path);
        if (ref && ref->item < 0 && catalogue->entry(ref->entry).kind == TextKind::List
            && catalogue->entry(ref->entry).formCount != int(node.children.size()) && asItemTexts(path, node, store, catalogue))
            return true;
    }
    std::vector<const Nested *> items(node.children.size(), nullptr);
    for (const auto &[key, child] : node.children) {
        const int index = *listIndex(key);
        if (index >= int(items.size()) || items[std::size_t(index)] || key != QString::number(index)) {
            if (asItemTexts(path, node, store, catalogue))
                return true;
            throw OverrideMapError("list items not numbered from 0 without gaps: " + path.toStdString());
        }
        items[std::size_t(index)] = child.get();
    }
    OverrideNode list;
    list.kind = OverrideNode::Kind::List;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Nested *item = items[i];
        if (item->text) {
            list.items.push_back(OverrideTemplate::parse(*item->text));
        } else {
            list.itemsArePlain = false;
            list.items.emplace_back();
            OverrideStore unused;
            flatten(path + u'.' + QString::number(i), *item, unused, catalogue);  // still checks its shape
        }
    }
    store.insert(path, std::move(list));
    return true;
}

bool asPlural(const QString &path, const Nested &node, OverrideStore &store)
{
    for (const auto &[key, child] : node.children) {
        if (pluralFormIndex(key) < 0 || !child->text)
            return false;
    }
    OverrideNode plural;
    plural.kind = OverrideNode::Kind::Plural;
    for (const auto &[key, child] : node.children)
        plural.forms[std::size_t(pluralFormIndex(key))] = OverrideTemplate::parse(*child->text);
    store.insert(path, std::move(plural));
    return true;
}

void flatten(const QString &path, const Nested &node, OverrideStore &store, const TextCatalogue *catalogue)
{
    if (node.text) {
        store.insert(path, OverrideNode::makeText(*node.text));
        return;
    }
    if (!path.isEmpty() && (asList(path, node, store, catalogue) || asPlural(path, node, store)))
        return;
    for (const auto &[key, child] : node.children) {
        if (path.isEmpty() && listIndex(key))
            throw OverrideMapError("a list at the root: " + key.toStdString());
        flatten(path.isEmpty() ? key : path + u'.' + key, *child, store, catalogue);
    }
}

}  // namespace

OverrideTemplate OverrideTemplate::parse(const QString &text)
{
    OverrideTemplate out;
    QString literal;
    const auto flushLiteral = [&] {
        if (!literal.isEmpty())
            out.pieces.push_back({PieceKind::Literal, std::exchange(literal, QString()), QString()});
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'{') {
            qsizetype j = i + 1;
            while (j < n && isIdentifierChar(text[j], j == i + 1))
                ++j;
            if (j > i + 1 && j < n && text[j] == u'}') {
                flushLiteral();
                out.pieces.push_back({PieceKind::Param, text.mid(i + 1, j - i - 1), text.mid(i, j - i + 1)});
                i = j + 1;
                continue;
            }
        } else if (c == u'@' && i + 1 < n && text[i + 1] == u':') {
            if (i + 2 < n && text[i + 2] == u'{') {
                const qsizetype close = text.indexOf(u'}', i + 3);
                if (close > i + 3) {
                    const QString path = text.mid(i + 3, close - i - 3);
                    if (std::all_of(path.cbegin(), path.cend(), isKeyPathChar)) {
                        flushLiteral();
                        out.pieces.push_back({PieceKind::Reference, path, text.mid(i, close - i + 1)});
                        i = close + 1;
                        continue;
                    }
                }
            } else {
                qsizetype j = i + 2;
                while (j < n && isKeyPathChar(text[j]))
                    ++j;
                while (j > i + 2 && text[j - 1] == u'.')
                    --j;  // a sentence's full stop is not part of the path
                if (j > i + 2) {
                    flushLiteral();
                    out.pieces.push_back({PieceKind::Reference, text.mid(i + 2, j - i - 2), text.mid(i, j - i)});
                    i = j;
                    continue;
                }
            }
        }
        literal += c;
        ++i;
    }
    flushLiteral();
    return out;
}

OverrideNode OverrideNode::makeText(const QString &text)
{
    OverrideNode node;
    node.kind = Kind::Text;
    node.text = OverrideTemplate::parse(text);
    return node;
}

const OverrideNode *OverrideStore::find(const QString &keyPath) const
{
    const auto it = nodes_.constFind(keyPath);
    return it == nodes_.cend() ? nullptr : &*it;
}

OverrideStore OverrideStore::fromFlatMap(const QMap<QString, QString> &map, const TextCatalogue *catalogue)
{
    Nested root;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QStringList segments = it.key().split(u'.');
        Nested *node = &root;
        for (const QString &segment : segments) {
            if (segment.isEmpty())
                throw OverrideMapError("empty segment in key path: " + it.key().toStdString());
            if (node->text)
                throw OverrideMapError("text and group under one key path: " + it.key().toStdString());
            auto &child = node->children[segment];
            if (!child)
                child = std::make_unique<Nested>();
            node = child.get();
        }
        if (!node->children.empty())
            throw OverrideMapError("text and group under one key path: " + it.key().toStdString());
        node->text = it.value();
    }
    OverrideStore store;
    flatten(QString(), root, store, catalogue);
    return store;
}

}  // namespace ostrel::l10n
