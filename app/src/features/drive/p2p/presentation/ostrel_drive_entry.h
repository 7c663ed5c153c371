#pragma once

#include "core/providers/providers.h"

#include <QObject>
#include <QString>

namespace ostrel::drive {

// Whether the back end offers direct transfer to the signed-in account: a roster that is
// enabled and carries its relay. Asked afresh on every visit of "/drive".
extern const core::AsyncProvider<bool> p2pAvailableProvider;

// "/drive": the transfer screen for an account with a roster, its cloud volumes otherwise.
class DriveEntryModel : public QObject {
    Q_OBJECT
    // "loading", "p2p" or "volumes".
    Q_PROPERTY(QString view READ view NOTIFY changed)

public:
    explicit DriveEntryModel(core::ProviderContainer &container, QObject *parent = nullptr);

    QString view() const;

signals:
    void changed();

private:
    core::ProviderContainer &m_container;
    core::Subscription m_watch;
};

}  // namespace ostrel::drive
