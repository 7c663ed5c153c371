#include "app/stall_log.h"

#include "core/router/router.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

namespace ostrel::app {

namespace {
// The tick, and the shortest gap written: a frame at 60 Hz is about 16 ms.
constexpr int kTickMs = 2;
constexpr qint64 kLoggedGapMs = 16;
}  // namespace

struct StallLog::State {
    QFile file;
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    core::Router *router = nullptr;
    QMetaObject::Connection moves;

    void write(const QByteArray &line)
    {
        file.write(QByteArray::number(clock.elapsed()) + ' ' + line + '\n');
        file.flush();
    }
};

std::unique_ptr<StallLog> StallLog::start(const QString &path, core::Router &router)
{
    auto state = std::make_unique<State>();
    state->file.setFileName(path);
    if (!state->file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return nullptr;
    State *s = state.get();
    s->router = &router;
    s->clock.start();
    // The wall clock at the log's zero, so that a script can place its own actions (a pull, a
    // key) among the log's lines.
    s->write("start " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    s->timer.setTimerType(Qt::PreciseTimer);
    s->timer.setInterval(kTickMs);
    QObject::connect(&s->timer, &QTimer::timeout, [s] {
        const qint64 now = s->clock.elapsed();
        const qint64 gap = now - s->lastTick;
        s->lastTick = now;
        if (gap >= kLoggedGapMs)
            s->write("stall " + QByteArray::number(gap) + ' ' + s->router->location().toUtf8());
    });
    s->moves = QObject::connect(&router, &core::Router::changed, [s] { s->write("at " + s->router->location().toUtf8()); });
    s->timer.start();
    return std::unique_ptr<StallLog>(new StallLog(std::move(state)));
}

StallLog::StallLog(std::unique_ptr<State> state) : m_state(std::move(state)) {}

StallLog::~StallLog() { QObject::disconnect(m_state->moves); }

void StallLog::mark(const QString &what) { m_state->write("mark " + what.toUtf8()); }

}  // namespace ostrel::app
