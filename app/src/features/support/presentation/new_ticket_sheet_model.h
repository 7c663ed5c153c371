#pragma once

#include "core/providers/providers.h"

#include <QObject>
#include <QString>

#include <memory>
#include <QVariantMap>

namespace ostrel::support {

struct SupportDrafts;

// The new-ticket sheet: subject and message, sent once at a time. Every failure ends the
// sending and shows a message, with Cancel working again: an answer of the back end as the
// friendly error panel, a transport failure as the network text, anything else (a signed-out
// session included) as its friendly message. What is typed stays as a draft until a ticket is
// created, so that a sheet closed by mistake opens again with it.
class NewTicketSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    // "none", "text" (errorText in danger) or "api" (the friendly panel of errorTechnical and errorKind).
    Q_PROPERTY(QString errorView READ errorView NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString errorTechnical READ errorTechnical NOTIFY changed)
    Q_PROPERTY(int errorKind READ errorKind NOTIFY changed)

public:
    // The container must outlive the model.
    // A subject given fills the field unless a draft has one.
    NewTicketSheetModel(core::ProviderContainer &container, QString subject = {}, QObject *parent = nullptr);

    QVariantMap texts() const;
    QString subject() const { return m_subject; }
    void setSubject(const QString &text);
    QString message() const { return m_message; }
    void setMessage(const QString &text);
    bool sending() const { return m_sending; }
    bool canSend() const;
    bool canCancel() const { return !m_sending; }
    QString sendLabel() const;
    QString errorView() const { return m_errorView; }
    QString errorText() const { return m_errorText; }
    QString errorTechnical() const { return m_errorTechnical; }
    int errorKind() const { return m_errorKind; }

    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void retranslate() { emit textsChanged(); emit changed(); }

signals:
    void textsChanged();
    void changed();
    // The sheet closes with this result: true once a ticket was created.
    void finished(bool created);

private:
    QCoro::Task<> send();
    void fail(const std::exception_ptr &error);
    void keepDraft();

    core::ProviderContainer &m_container;
    std::shared_ptr<SupportDrafts> m_drafts;
    QString m_subject;
    QString m_message;
    bool m_sending = false;
    QString m_errorView = QStringLiteral("none");
    QString m_errorText;
    QString m_errorTechnical;
    int m_errorKind = 0;
};

}  // namespace ostrel::support
