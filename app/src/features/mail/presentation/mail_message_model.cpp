/*
 * Shows one message: it follows the message's provider and the alias list, turns the HTML body
 * into plain text and splits that into pieces for the view. Both providers lead to reload, which
 * remakes the text only when the message differs and the pieces only when the text does. Width and
 * font come from the view and lead to a new cut only if the body has a long line. Such a cut runs
 * in the background, and a counter decides whether its result still applies.
 */
#include "features/mail/presentation/mail_message_model.h"

#include "features/mail/application/mail_providers.h"
#include "features/mail/domain/mail_body_pieces.h"
#include "features/mail/domain/mail_body_text.h"
#include "features/mail/presentation/mail_texts.h"

#include <util/in_background.h>

#include <QPointer>
#include <QTextLayout>

namespace ostrel::mail {

namespace {

// Compares the fields this page uses. One added to the page has to be added here too, or reload
// would keep the old message when nothing else differs.
bool sameMessage(const api::MailMessageDetail &a, const api::MailMessageDetail &b)
{
    return a.direction == b.direction && a.fromAddr == b.fromAddr && a.toAddr == b.toAddr && a.subject == b.subject &&
           a.bodyHtml == b.bodyHtml && a.hasBody == b.hasBody && a.receivedAt == b.receivedAt;
}

}  // namespace

// Any direction other than "outbound" is treated as received mail. A subject "Hi" becomes "Re:
// Hi", while "RE: Hi" stays as it is.
MailComposeDraft mailReplyDraft(const api::MailMessageDetail &message)
{
    const bool outbound = message.direction == QStringLiteral("outbound");
    const QString subject = message.subject.toLower().startsWith(QStringLiteral("re:"))
                                ? message.subject
                                : QStringLiteral("Re: ") + message.subject;
    MailComposeDraft draft;
    draft.fromAlias = outbound ? message.fromAddr : message.toAddr;
    draft.to = outbound ? message.toAddr : message.fromAddr;
    draft.subject = subject;
    return draft;
}

MailMessageModel::MailMessageModel(core::ProviderContainer &container, MailPlatform platform, QString id,
                                   QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_id(std::move(id)),
      m_bodyPieces(new ui::KeyedRows<MailBodyPiece>(this))
{
    m_messageWatch = m_container.listen(mailMessageProvider(m_id),
                                        [this](const core::AsyncValue<api::MailMessageDetail> &) { reload(); });
    m_aliasesWatch =
        m_container.listen(mailAliasesProvider, [this](const core::AsyncValue<QList<api::MailAlias>> &) { reload(); });
    reload();
}

// An error is tested first, so it wins if the provider holds a value as well. Leaving the ready
// state drops message and text, which also empties the pieces below.
void MailMessageModel::reload()
{
    const auto message = m_container.read(mailMessageProvider(m_id));
    if (message.hasError()) {
        m_status = QStringLiteral("error");
        m_message.reset();
        m_bodyText.reset();
    } else if (message.hasValue()) {
        m_status = QStringLiteral("ready");
        // The body's text is made once per message, not on every change of the alias list.
        if (!m_message || !sameMessage(*m_message, message.value())) {
            m_message = message.value();
            // Cleared first, so that a message without a body does not keep the text of the one
            // before.
            m_bodyText.reset();
            if (m_message->hasBody && m_message->bodyHtml)
                m_bodyText = mailBodyText(*m_message->bodyHtml);
        }
    } else {
        m_status = QStringLiteral("loading");
        m_message.reset();
        m_bodyText.reset();
    }
    const auto aliases = m_container.read(mailAliasesProvider);
    m_aliases = aliases.hasValue() ? aliases.value() : QList<api::MailAlias>{};
    // A change of the alias list alone ends up here with the same text, and then neither the
    // pieces nor a cut under way are disturbed.
    if (m_bodyText != m_piecesOf) {
        m_piecesOf = m_bodyText;
        updatePieces();
    }
    emit changed();
}

// The returned function gives the start of the last line when the run is wrapped at the width, so
// the cut leaves whole lines before it. A run whose lines start at 0, 40 and 80 gives 80; one that
// fits on a single line gives 0. Font and width are captured by value because it is called later,
// on another thread.
MailLineCut mailLineCut(const QFont &font, qreal width)
{
    return [font, width](QStringView run) -> qsizetype {
        QTextLayout layout(run.toString(), font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // As the view's text lays itself out when it is not drawn natively.
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        qsizetype lastLine = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lastLine = line.textStart();
        }
        layout.endLayout();
        return lastLine;
    };
}

// Until a background cut is done the earlier pieces stay on show. With no width set yet even a
// long line is cut by length alone; setTextWidth brings it back here once the view reports one.
void MailMessageModel::updatePieces()
{
    // A cut under way is for another body, width or font.
    ++m_cuts;
    if (!m_bodyText) {
        showPieces({});
        return;
    }
    // A paragraph longer than a piece is cut where a line of the view ends, so that no short
    // line shows at the cut; laying it out for that takes a while, so not on this thread.
    if (m_textWidth > 0 && mailBodyHasLongLine(*m_bodyText))
        cutInBackground(*m_bodyText);
    else
        showPieces(mailBodyPieces(*m_bodyText));
}

// The body is taken by value, as m_bodyText may change or go away during the wait. The worker gets
// copies of text, font and width and does not touch the model.
QCoro::Task<void> MailMessageModel::cutInBackground(QString body)
{
    QPointer<MailMessageModel> self(this);
    const int cut = m_cuts;
    auto cutting = api::inBackground([body, lineCut = mailLineCut(m_textFont, m_textWidth)] {
        return mailBodyPieces(body, kMailBodyPieceLength, kMailBodyRunLength, lineCut);
    });
    const QStringList texts = co_await std::move(cutting);
    // If this cut began as number 4 and a new width has since raised m_cuts to 5, its pieces fit
    // the old width and are dropped. The null test must come first, as the model may be gone.
    if (!self || self->m_cuts != cut)
        co_return;
    self->showPieces(texts);
}

// Keys are the places 0, 1, 2 and so on, so a piece whose text and place are the same after a new
// cut compares equal to its old row.
void MailMessageModel::showPieces(const QStringList &texts)
{
    QList<MailBodyPiece> pieces;
    pieces.reserve(texts.size());
    for (const QString &text : texts)
        pieces.push_back({int(pieces.size()), text});
    m_bodyPieces->update(std::move(pieces));
}

// The fuzzy comparison keeps tiny rounding differences from starting another cut.
void MailMessageModel::setTextWidth(qreal width)
{
    if (qFuzzyCompare(width, m_textWidth))
        return;
    m_textWidth = width;
    layoutChanged();
}

void MailMessageModel::setTextFont(const QFont &font)
{
    if (font == m_textFont)
        return;
    m_textFont = font;
    layoutChanged();
}

void MailMessageModel::layoutChanged()
{
    // Only a long paragraph is cut by the width and font.
    if (m_bodyText && mailBodyHasLongLine(*m_bodyText))
        updatePieces();
    // Emitted even when nothing is cut again, since textWidth and textFont notify through this
    // signal too.
    emit changed();
}

QString MailMessageModel::subject() const
{
    if (!m_message)
        return {};
    return m_message->subject.isEmpty() ? mailText(QStringLiteral("mail.message.noSubject")) : m_message->subject;
}

// The alias is the sender of outbound mail and the recipient of the rest. The dash stands for no
// message, an address not in the current list (also while that list is loading) and an alias
// without forwarding.
QString MailMessageModel::deliveredTo() const
{
    if (!m_message)
        return QStringLiteral("—");
    const QString aliasAddress = m_message->direction == QStringLiteral("outbound") ? m_message->fromAddr : m_message->toAddr;
    for (const api::MailAlias &alias : m_aliases) {
        if (alias.address == aliasAddress)
            return alias.forwardTo.isEmpty() ? QStringLiteral("—") : alias.forwardTo;
    }
    return QStringLiteral("—");
}

// Captions are translated on each read, so retranslate only has to emit changed. The recipient's
// row alone is marked mono.
QVariantList MailMessageModel::details() const
{
    if (!m_message)
        return {};
    const auto row = [](const QString &key, const QString &value, bool mono) {
        return QVariantMap{{QStringLiteral("caption"), mailUpper(mailText(key))},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("mono"), mono}};
    };
    return {
        row(QStringLiteral("mail.message.labelFrom"), m_message->fromAddr, false),
        row(QStringLiteral("mail.message.labelTo"), m_message->toAddr, true),
        row(QStringLiteral("mail.message.labelDelivered"), deliveredTo(), false),
        row(QStringLiteral("mail.message.labelReceived"), mailReceivedTime(m_message->receivedAt), false),
    };
}

QVariantMap MailMessageModel::texts() const
{
    return {
        {QStringLiteral("loadError"), mailText(QStringLiteral("mail.message.loadError"))},
        {QStringLiteral("bodyUnavailable"), mailText(QStringLiteral("mail.message.bodyUnavailable"))},
        {QStringLiteral("reply"), mailText(QStringLiteral("mail.message.reply"))},
        {QStringLiteral("delete"), mailText(QStringLiteral("mail.alias.deleteConfirm"))},
        {QStringLiteral("back"), mailText(QStringLiteral("common.back"))},
    };
}

void MailMessageModel::back() { m_platform.back(QStringLiteral("/mail")); }

// Does nothing until the message is loaded or if the platform has no push. The draft travels as
// the route's arguments.
void MailMessageModel::reply()
{
    if (m_message && m_platform.push)
        m_platform.push(QStringLiteral("/mail/compose"), mailReplyDraft(*m_message).toVariant());
}

}  // namespace ostrel::mail
