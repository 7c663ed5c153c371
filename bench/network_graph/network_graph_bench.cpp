// The VPN home's network graph in a shown window: the processor time of the whole process for a
// frame that only moves the pulses (what the graph costs 60 times a second while the user
// watches it), for a frame that draws a new sample (once a second, and all an inactive window
// draws), and the painting of the still layer alone (about what every frame painted while the
// whole graph was painted per frame). Offscreen by default; under a display with
// QT_QPA_PLATFORM=xcb it measures the platform's own scene graph.
#include "ui/ostrel/widgets/ostrel_network_graph.h"

#include <page_bench.h>
#include <qml_harness.h>

#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

namespace {

using ostrel::ui::OstrelNetworkGraph;

constexpr int kSamples = 60;

double processorSeconds()
{
    timespec at{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &at);
    return double(at.tv_sec) + double(at.tv_nsec) / 1e9;
}

QList<qreal> series(int round, qreal scale)
{
    QList<qreal> values;
    for (int i = 0; i < kSamples; ++i)
        values.append(scale * (1.2 + std::sin((i + round) / 4.0) + 0.3 * std::sin((i + round) * 1.7)));
    return values;
}

// The graph as the VPN home shows it: 400 by 160 in a window of its own.
class ShownGraph {
public:
    explicit ShownGraph(bool connected)
    {
        m_graph = qobject_cast<OstrelNetworkGraph *>(
            m_harness.show("import QtQuick\nimport Ostrel.Ui\nOstrelNetworkGraph { width: 400; height: 160 }"));
        if (!m_graph)
            return;
        m_graph->setConnected(connected);
        m_graph->setDown(series(0, 400000));
        m_graph->setUp(series(0, 60000));
        m_harness.window()->requestActivate();
        m_harness.waitForFrame();
    }
    OstrelNetworkGraph *graph() const { return m_graph; }

    // Runs the event loop until the window has drawn a frame of its own accord (no update
    // asked for here); false when none came in 2 s.
    bool nextFrame()
    {
        QEventLoop loop;
        bool drawn = false;
        QObject::connect(m_harness.window(), &QQuickWindow::frameSwapped, &loop, [&] {
            drawn = true;
            loop.quit();
        });
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        return drawn;
    }

private:
    QmlHarness m_harness;
    OstrelNetworkGraph *m_graph = nullptr;
};

// A frame of the animation: the ticker moves the pulses, nothing else changes.
void BM_GraphAnimatedFrame(benchmark::State &state)
{
    ShownGraph shown(state.range(0) != 0);
    if (!shown.graph() || !shown.graph()->ticking()) {
        state.SkipWithError("the graph does not animate: its window is not active");
        return;
    }
    shown.nextFrame();
    for (auto _ : state) {
        const double before = processorSeconds();
        if (!shown.nextFrame()) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(processorSeconds() - before);
    }
}
BENCHMARK(BM_GraphAnimatedFrame)->ArgName("connected")->Arg(1)->Arg(0)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// A frame with a new sample: the still layer painted again and handed to the scene graph.
void BM_GraphSampleFrame(benchmark::State &state)
{
    ShownGraph shown(true);
    if (!shown.graph()) {
        state.SkipWithError("the graph was not built");
        return;
    }
    shown.graph()->setFrozenTime(0.4);  // only the samples draw frames
    shown.nextFrame();
    int round = 0;
    for (auto _ : state) {
        const double before = processorSeconds();
        ++round;
        shown.graph()->setDown(series(round, 400000));
        shown.graph()->setUp(series(round, 60000));
        if (!shown.nextFrame()) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(processorSeconds() - before);
    }
}
BENCHMARK(BM_GraphSampleFrame)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// The still layer's painting alone, connected and not.
void BM_GraphStillLayer(benchmark::State &state)
{
    ShownGraph shown(state.range(0) != 0);
    if (!shown.graph()) {
        state.SkipWithError("the graph was not built");
        return;
    }
    QImage image(400, 160, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        shown.graph()->paintStill(&painter);
    }
}
BENCHMARK(BM_GraphStillLayer)->ArgName("connected")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
