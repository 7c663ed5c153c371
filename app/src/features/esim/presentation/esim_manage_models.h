#pragma once

#include "core/providers/providers.h"
#include "features/esim/presentation/esim_texts.h"

#include <models/esim_owned.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace ostrel::esim {

// A confirmation dialog: true only when its confirm action was pressed.
struct EsimConfirmRequest {
    std::optional<QString> title;
    QString body;
    QString confirmLabel;
    QString cancelLabel;
    bool destructive = false;
};
using EsimConfirm = std::function<QCoro::Task<bool>(EsimConfirmRequest request)>;
// The design system's dialog over `context` (false when there is none).
EsimConfirm esimDialogConfirm(QPointer<QQuickItem> context);

// The owned eSIM page's title: nickname, country, the one country, region label, plan name,
// "ostrel-<id>" (or order id), else "ICCID ····<last four>" ("eSIM" for a short ICCID).
QString esimOwnedTitle(const api::OstrelEsim &esim);

// The card the owned eSIM page shows for a failed load.
struct EsimErrorCard {
    enum class Kind { signedOut, notFound, retryAfter, transport };
    Kind kind = Kind::transport;
    bool retry = true;
    int seconds = 0;  // retryAfter only
    QString title;
    QString message;
};
EsimErrorCard esimErrorCardOf(const std::exception_ptr &error);
// The first run of digits in the problem's detail; 30 without one.
int esimRetryAfterSeconds(const std::optional<QString> &detail);

// The summary sheet's (label, value) rows: ICCID in groups of four, then speed, service,
// provider and carriers as far as known.
QVariantList esimSummaryRows(const api::OstrelEsim &esim);

// "Request a refund" at the foot of an owned eSIM: asks whether it can be refunded, has the
// user confirm the amount and asks for the refund; refusals (also a 409 of either request)
// are explained by a toast, or by a dialog that leads to Support.
class EsimRefundLinkModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(QString label READ label NOTIFY stateChanged)
    Q_PROPERTY(QString windowNote READ windowNote CONSTANT)
    Q_PROPERTY(QQuickItem *context READ context WRITE setContext NOTIFY contextChanged)

public:
    EsimRefundLinkModel(core::ProviderContainer &container, QString iccid, std::optional<int> refundDays,
                        EsimConfirm confirm = {}, QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    bool enabled() const;
    QString label() const;
    QString windowNote() const;
    QQuickItem *context() const { return m_context; }
    void setContext(QQuickItem *context);

    Q_INVOKABLE void start();

signals:
    void stateChanged();
    void contextChanged();
    void toastRequested(const QString &kind, const QString &text);
    void pushRoute(const QString &location);

private:
    QCoro::Task<> run();
    QCoro::Task<> explain(std::optional<QString> reason, bool needsSupport, std::optional<qint64> ticketId,
                          std::optional<qint64> refundDays);
    QCoro::Task<bool> ask(EsimConfirmRequest request);

    core::ProviderContainer &m_container;
    QString m_iccid;
    std::optional<int> m_refundDays;
    EsimConfirm m_confirm;
    QPointer<QQuickItem> m_context;
    bool m_busy = false;
    core::Subscription m_offline;
};

// The nickname editor: at most 20 characters; Save only when the trimmed text differs from the
// trimmed nickname and no save runs; an empty text removes the nickname.
class EsimLabelEditorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // Saves the nickname (none removes it): true when saved.
    using Save = std::function<QCoro::Task<bool>(std::optional<QString> nickname)>;
    static constexpr int kMaxLength = 20;

    EsimLabelEditorModel(std::optional<QString> nickname, Save save, QObject *parent = nullptr);
    // The page's save: renames through the card actions, then reloads the eSIM and the list.
    static Save renameThrough(core::ProviderContainer &container, QString iccid);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool canSave() const;
    bool saving() const { return m_saving; }
    QVariantMap texts() const;

    Q_INVOKABLE void save();

signals:
    void stateChanged();
    void toastRequested(const QString &kind, const QString &text);

private:
    QCoro::Task<> run();

    std::optional<QString> m_nickname;
    Save m_save;
    QString m_text;
    bool m_saving = false;
};

}  // namespace ostrel::esim
