#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ostrel::testing {

// What the pages asked of the router, in order.
struct RecordedMoves {
    std::vector<QString> moves;    // "push /drive/volume/1", "pop", "go /drive"
    std::vector<QVariant> extras;  // the extra of each push that carries one
    bool canPop = true;
};

// The router's moves as doubles that write to `log`; an area's navigation takes the ones it has.
struct MoveRecorders {
    std::function<void(const QString &location)> push;
    std::function<void(const QString &location, const QVariant &extra)> pushWith;
    std::function<void()> pop;
    std::function<bool()> canPop;
    std::function<void(const QString &location)> go;
};

inline MoveRecorders recordMoves(const std::shared_ptr<RecordedMoves> &log)
{
    MoveRecorders recorders;
    recorders.push = [log](const QString &location) { log->moves.push_back(QStringLiteral("push ") + location); };
    recorders.pushWith = [log](const QString &location, const QVariant &extra) {
        log->moves.push_back(QStringLiteral("push ") + location);
        log->extras.push_back(extra);
    };
    recorders.pop = [log] { log->moves.push_back(QStringLiteral("pop")); };
    recorders.canPop = [log] { return log->canPop; };
    recorders.go = [log](const QString &location) { log->moves.push_back(QStringLiteral("go ") + location); };
    return recorders;
}

}  // namespace ostrel::testing
