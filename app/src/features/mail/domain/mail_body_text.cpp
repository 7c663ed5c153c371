#include "mail_body_text.h"

#include <QStringView>

#include <optional>
#include <utility>

namespace ostrel::mail {

namespace {

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

// Whether `lowerNeedle` (lower-case ASCII) stands at `at`, in any ASCII case.
bool startsAt(QStringView text, qsizetype at, QStringView lowerNeedle)
{
    if (at + lowerNeedle.size() > text.size())
        return false;
    for (qsizetype i = 0; i < lowerNeedle.size(); ++i) {
        if (asciiLower(text[at + i].unicode()) != lowerNeedle[i].unicode())
            return false;
    }
    return true;
}

// The first place at or after `from` where the needle (starting with "<") stands, in any ASCII
// case; -1 when none.
qsizetype findFrom(QStringView text, qsizetype from, QStringView lowerNeedle)
{
    for (qsizetype i = text.indexOf(u'<', from); i >= 0; i = text.indexOf(u'<', i + 1)) {
        if (startsAt(text, i, lowerNeedle))
            return i;
    }
    return -1;
}

// Drops every "<name" … ">" … "</name>" block, the block ending at the first closing tag.
// When an opening has no ">" or no closing tag after it, no later opening has one either.
QString dropBlocks(QStringView text, QStringView lowerOpen, QStringView lowerClose)
{
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = findFrom(text, pos, lowerOpen);
        if (open < 0)
            break;
        const qsizetype gt = text.indexOf(u'>', open + lowerOpen.size());
        if (gt < 0)
            break;
        const qsizetype close = findFrom(text, gt + 1, lowerClose);
        if (close < 0)
            break;
        out.append(text.mid(pos, open - pos));
        pos = close + lowerClose.size();
    }
    out.append(text.mid(pos));
    return out;
}

bool isRegexSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }

// <br>, <br/>, <br  /> as one line break; </p> as two; every other tag "<…>" (at least one
// character inside) dropped. A "<" with no ">" after it stays, and so does all that follows.
QString breaksAndTags(QStringView text)
{
    // Line breaks first, as their own pass, since a tag may hold a "<br>" ("<a<br>").
    QString broken;
    broken.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype i = text.indexOf(u'<'); i >= 0; i = text.indexOf(u'<', i + 1)) {
        qsizetype end = -1;
        QStringView replacement;
        if (startsAt(text, i, u"<br")) {
            qsizetype j = i + 3;
            while (j < text.size() && isRegexSpace(text[j].unicode()))
                ++j;
            if (j < text.size() && text[j] == u'/')
                ++j;
            if (j < text.size() && text[j] == u'>') {
                end = j + 1;
                replacement = u"\n";
            }
        } else if (startsAt(text, i, u"</p>")) {
            end = i + 4;
            replacement = u"\n\n";
        }
        if (end < 0)
            continue;
        broken.append(text.mid(copied, i - copied));
        broken.append(replacement);
        copied = end;
        i = end - 1;
    }
    broken.append(text.mid(copied));
    QString out;
    out.reserve(broken.size());
    const QStringView view(broken);
    qsizetype pos = 0;
    while (pos < view.size()) {
        const qsizetype lt = view.indexOf(u'<', pos);
        if (lt < 0)
            break;
        const qsizetype gt = view.indexOf(u'>', lt + 1);
        if (gt < 0)
            break;
        if (gt == lt + 1) {  // "<>" is no tag
            out.append(view.mid(pos, gt + 1 - pos));
            pos = gt + 1;
            continue;
        }
        out.append(view.mid(pos, lt - pos));
        pos = gt + 1;
    }
    out.append(view.mid(pos));
    return out;
}

// The one entity that may start with the character after "&", or none: each "&" costs a
// single look at its next character, however many of them stand in a row.
std::optional<std::pair<QStringView, QChar>> entityAt(QStringView text, qsizetype amp)
{
    if (amp + 1 >= text.size())
        return std::nullopt;
    std::pair<QStringView, QChar> candidate;
    switch (text[amp + 1].unicode()) {
    case u'n': candidate = {u"&nbsp;", u' '}; break;
    case u'a': candidate = {u"&amp;", u'&'}; break;
    case u'l': candidate = {u"&lt;", u'<'}; break;
    case u'g': candidate = {u"&gt;", u'>'}; break;
    case u'q': candidate = {u"&quot;", u'"'}; break;
    case u'#': candidate = {u"&#39;", u'\''}; break;
    default: return std::nullopt;
    }
    if (text.sliced(amp).startsWith(candidate.first))
        return candidate;
    return std::nullopt;
}

QString decodeEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    qsizetype i = text.indexOf(u'&');
    while (i >= 0) {
        qsizetype next = i + 1;
        if (const auto entity = entityAt(text, i)) {
            out.append(text.mid(copied, i - copied));
            out.append(entity->second);
            copied = i + entity->first.size();
            next = copied;
        }
        // A run of "&" is walked directly rather than searched for one at a time.
        i = next < text.size() && text[next] == u'&' ? next : text.indexOf(u'&', next);
    }
    out.append(text.mid(copied));
    return out;
}

QString squeezeBreaks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i)) {
        qsizetype end = i;
        while (end < text.size() && text[end] == u'\n')
            ++end;
        if (end - i >= 3) {
            out.append(text.mid(copied, i + 2 - copied));
            copied = end;
        }
        i = end;
    }
    out.append(text.mid(copied));
    return out;
}

}  // namespace

QString mailBodyText(const QString &html)
{
    const QString noScripts = dropBlocks(html, u"<script", u"</script>");
    const QString noStyles = dropBlocks(noScripts, u"<style", u"</style>");
    const QString untagged = breaksAndTags(noStyles);
    const QString decoded = decodeEntities(untagged);
    return squeezeBreaks(decoded).trimmed();
}

}  // namespace ostrel::mail
