#pragma once

#include "core/providers/providers.h"
#include "features/network/application/monitor_routing_proof.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace ostrel::network {

// The routing proof card of the monitor panel (developer mode): one run at a time probes the
// targets and shows which route the tunnel core took for each. Fixed English texts.
class RoutingProofModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString modeText READ modeText NOTIFY changed)
    Q_PROPERTY(QString directStat READ directStat NOTIFY changed)
    Q_PROPERTY(QString proxyStat READ proxyStat NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY changed)
    // {glyph ("direct", "proxy", "unknown"), line1, line2}
    Q_PROPERTY(QVariantList cnRows READ cnRows NOTIFY changed)
    Q_PROPERTY(QVariantList overseasRows READ overseasRows NOTIFY changed)
    Q_PROPERTY(QString unknownNote READ unknownNote NOTIFY changed)

public:
    // A run that fails goes to the app's handler of uncaught errors; tests catch it here.
    using ErrorSink = std::function<void(std::exception_ptr)>;

    RoutingProofModel(core::ProviderContainer &container, QObject *parent = nullptr);

    bool running() const { return m_running; }
    QString title() const { return QStringLiteral("EXTERNAL PROOF"); }
    QString subtitle() const { return QStringLiteral("Sends TCP requests and reads mihomo's actual DIRECT / PROXY decision."); }
    QString modeText() const;
    QString directStat() const;
    QString proxyStat() const;
    QString buttonLabel() const { return m_running ? QStringLiteral("Testing\u2026") : QStringLiteral("Run External Proof"); }
    bool hasResults() const { return !m_results.isEmpty(); }
    QVariantList cnRows() const { return rows(_ProofGroup::cn); }
    QVariantList overseasRows() const { return rows(_ProofGroup::overseas); }
    QString unknownNote() const;
    const QList<_ProofResult> &results() const { return m_results; }

    void setErrorSink(ErrorSink sink) { m_errorSink = std::move(sink); }
    Q_INVOKABLE void run();
    QCoro::Task<> runProof();

    // The row texts of a result.
    static QString rowLine1(const _ProofResult &result);
    static QString rowLine2(const _ProofResult &result);

signals:
    void changed();

private:
    QVariantList rows(_ProofGroup group) const;

    core::ProviderContainer &m_container;
    bool m_running = false;
    QList<_ProofResult> m_results;
    ErrorSink m_errorSink;
    core::Subscription m_engineWatch;
};

}  // namespace ostrel::network
