#pragma once

#include "core/providers/providers.h"
#include "features/mail/application/mail_compose_draft.h"
#include "features/mail/domain/mail_body_pieces.h"
#include "features/mail/presentation/mail_platform.h"
#include "ui/ostrel/keyed_rows.h"

#include <models/mail_models.h>

#include <QFont>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ostrel::mail {

// The reply to a message: from the alias that received it to its sender, or for mail sent
// from an alias from the same alias to the same recipient; "Re: " before the subject unless it
// already starts with "re:" in any case.
MailComposeDraft mailReplyDraft(const api::MailMessageDetail &message);

// Cuts a long line where the view's lines end, for text in `font` wrapped at `width`.
MailLineCut mailLineCut(const QFont &font, qreal width);

// One piece of a message body on show (mailBodyPieces), keyed by its place.
struct MailBodyPiece {
    enum Role { TextRole = Qt::UserRole + 1 };

    int key = 0;
    QString text;

    bool operator==(const MailBodyPiece &) const = default;
    QVariant value(int role) const { return role == TextRole ? QVariant(text) : QVariant(); }
    static QHash<int, QByteArray> roleNames() { return {{TextRole, "piece"}}; }
};

// "/mail/messages/<id>": one message with its delivery table and its body as plain text (made
// once per message that arrives), and the reply from the alias.
class MailMessageModel : public QObject {
    Q_OBJECT
    // "loading", "error" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString subject READ subject NOTIFY changed)
    // Maps of caption (upper case), value and mono.
    Q_PROPERTY(QVariantList details READ details NOTIFY changed)
    Q_PROPERTY(bool bodyShown READ bodyShown NOTIFY changed)
    // The body in pieces of bounded length, so that a view lays out only those on screen.
    Q_PROPERTY(QObject *bodyPieces READ bodyPieces CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // The width and font of the body's text, which a long paragraph is cut to fit.
    Q_PROPERTY(qreal textWidth READ textWidth WRITE setTextWidth NOTIFY changed)
    Q_PROPERTY(QFont textFont READ textFont WRITE setTextFont NOTIFY changed)

public:
    MailMessageModel(core::ProviderContainer &container, MailPlatform platform, QString id, QObject *parent = nullptr);

    QString status() const { return m_status; }
    QString subject() const;
    QVariantList details() const;
    bool bodyShown() const { return m_bodyText.has_value(); }
    QString bodyText() const { return m_bodyText.value_or(QString()); }
    ui::KeyedRows<MailBodyPiece> *bodyPieces() const { return m_bodyPieces; }
    QVariantMap texts() const;
    qreal textWidth() const { return m_textWidth; }
    void setTextWidth(qreal width);
    QFont textFont() const { return m_textFont; }
    void setTextFont(const QFont &font);
    // The forwarding address of the alias the message passed through, or "—".
    QString deliveredTo() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void reply();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();
    void updatePieces();
    void showPieces(const QStringList &texts);
    void layoutChanged();
    QCoro::Task<void> cutInBackground(QString body);

    core::ProviderContainer &m_container;
    MailPlatform m_platform;
    QString m_id;
    core::Subscription m_messageWatch;
    core::Subscription m_aliasesWatch;
    QString m_status = QStringLiteral("loading");
    std::optional<api::MailMessageDetail> m_message;
    std::optional<QString> m_bodyText;
    ui::KeyedRows<MailBodyPiece> *m_bodyPieces;
    // The body the pieces were cut from.
    std::optional<QString> m_piecesOf;
    QList<api::MailAlias> m_aliases;
    qreal m_textWidth = 0;
    QFont m_textFont;
    // Counts the cuts: one made for an older body, width or font is dropped.
    int m_cuts = 0;
};

}  // namespace ostrel::mail
