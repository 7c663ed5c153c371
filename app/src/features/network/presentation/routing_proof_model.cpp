/*
 * Runs the external routing proof and turns its results into the card's texts and rows. A run
 * clears the old results, awaits the probes and stores either the full list or, after a failure,
 * an empty one. Counts, rows and notes are worked out from that list on each read, so emitting
 * changed() is enough to refresh the card.
 */
#include "features/network/presentation/routing_proof_model.h"

#include "features/vpn/application/vpn_engine_providers.h"

#include <QCoreApplication>
#include <QPointer>

namespace ostrel::network {

RoutingProofModel::RoutingProofModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container)
{
    // Uncaught, as a tap action's error is: rethrown from an event, where the app's handler
    // of escaped errors reports it.
    m_errorSink = [](std::exception_ptr error) {
        // The lambda holds its own exception_ptr, which keeps the exception alive until the event
        // loop runs it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [error] { std::rethrow_exception(error); }, Qt::QueuedConnection);
    };
    // The mode text comes from the engine, not from a member, so QML must be told when the
    // engine's provider changes.
    m_engineWatch = m_container.listen(vpn::v2rayEngineProvider, [this](const auto &) { emit changed(); });
}

QString RoutingProofModel::modeText() const
{
    QString mode;
    // There is no default case, so a compiler with switch warnings can point out a mode added
    // later; until it has a case here, its text would be empty.
    switch (m_container.read(vpn::v2rayEngineProvider)->routingMode()) {
    case vpn::VpnRoutingMode::pac:
        mode = QStringLiteral("Optimized Network (custom rules + direct regions)");
        break;
    case vpn::VpnRoutingMode::smartGlobal:
        mode = QStringLiteral("Smart Global (direct regions should use DIRECT)");
        break;
    case vpn::VpnRoutingMode::fullGlobal:
        mode = QStringLiteral("Full Global (direct regions should use PROXY)");
        break;
    }
    return QStringLiteral("Current mode: ") + mode;
}

QString RoutingProofModel::directStat() const
{
    const _ProofSummary summary = _ProofSummary::fromResults(m_results);
    // With 3 direct results in a total of 8 this reads "3/8"; before the first run the list is
    // empty.
    return QStringLiteral("%1/%2").arg(summary.direct).arg(summary.total);
}

QString RoutingProofModel::proxyStat() const
{
    const _ProofSummary summary = _ProofSummary::fromResults(m_results);
    return QStringLiteral("%1/%2").arg(summary.proxy).arg(summary.total);
}

QString RoutingProofModel::unknownNote() const
{
    const int unknown = _ProofSummary::fromResults(m_results).unknown;
    if (unknown == 0)
        return {};
    return QString::number(unknown)
           + QStringLiteral(" request(s) had no mihomo route captured; a successful TCP connection alone does not prove "
                            "DIRECT. This app cannot read the internal routing of external VPNs (e.g. Shadowrocket).");
}

QString RoutingProofModel::rowLine1(const _ProofResult &result)
{
    return QStringLiteral("%1:%2 \u00B7 %3").arg(result.address).arg(result.port).arg(result.label);
}

// A reached target shows its time, such as "42ms", and a failed one "TCP fail" in its place.
// Without a rule text the line ends there, with no trailing separator.
QString RoutingProofModel::rowLine2(const _ProofResult &result)
{
    QString line = proofRouteLabel(result.route) + QStringLiteral(" \u00B7 ")
                   + (result.reached ? QString::number(result.elapsedMs) + QStringLiteral("ms") : QStringLiteral("TCP fail"));
    if (!result.ruleText.isEmpty())
        line += QStringLiteral(" \u00B7 ") + result.ruleText;
    return line;
}

// Rows keep the order of the results. A route that is neither direct nor proxy gets the "unknown"
// glyph.
QVariantList RoutingProofModel::rows(_ProofGroup group) const
{
    QVariantList rows;
    for (const auto &result : m_results) {
        if (result.group != group)
            continue;
        const QString glyph = result.route == _ProofRoute::direct  ? QStringLiteral("direct")
                              : result.route == _ProofRoute::proxy ? QStringLiteral("proxy")
                                                                   : QStringLiteral("unknown");
        rows.append(QVariantMap{{QStringLiteral("glyph"), glyph},
                                {QStringLiteral("line1"), rowLine1(result)},
                                {QStringLiteral("line2"), rowLine2(result)}});
    }
    return rows;
}

// The returned task is dropped on purpose of the call's form: QCoro starts the coroutine at once,
// and it carries on without its task object.
void RoutingProofModel::run() { runProof(); }

QCoro::Task<> RoutingProofModel::runProof()
{
    // A second tap during a run ends here, so two runs never write the results at the same time.
    if (m_running)
        co_return;
    // The card may be closed while the probes run; this pointer then turns null.
    QPointer<RoutingProofModel> self(this);
    m_running = true;
    // The old rows go before the first wait, so the card does not show them as if they belonged to
    // the new run.
    m_results.clear();
    emit changed();
    const auto engine = m_container.read(vpn::v2rayEngineProvider);
    // The targets are a local in the coroutine's frame, so they stay valid for the probes even if
    // the model is deleted meanwhile.
    const QList<_ProofTarget> targets = m_container.read(proofTargetsProvider);
    std::exception_ptr failure;
    QList<_ProofResult> results;
    try {
        QCoro::Task<QList<_ProofResult>> proving = _runExternalProof(*engine, targets);
        results = co_await std::move(proving);
    } catch (...) {
        // The error is only kept here, so that the running flag is reset before anyone hears of
        // it.
        failure = std::current_exception();
    }
    // No member may be touched before this check. If the model has gone, results and error are
    // both dropped.
    if (!self)
        co_return;
    m_running = false;
    m_results = failure ? QList<_ProofResult>{} : results;
    emit changed();
    // Reported last: even if the sink throws, the button is already usable again.
    if (failure && m_errorSink)
        m_errorSink(failure);
}

}  // namespace ostrel::network
