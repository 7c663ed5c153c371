#pragma once

#include "core/providers/providers.h"

#include <QObject>

#include <vector>

namespace ostrel::core {

// Turns provider changes into a Qt signal, so that a QML view model can notify its properties:
//     auto *watch = new ProviderSignal(this);
//     watch->track(container, homeStateProvider);
//     connect(watch, &ProviderSignal::changed, this, &HomeViewModel::stateChanged);
// While it lives it keeps the tracked providers alive (auto-dispose ones included).
class ProviderSignal : public QObject {
    Q_OBJECT

public:
    explicit ProviderSignal(QObject *parent = nullptr);
    ~ProviderSignal() override;

    template <typename N>
    void track(ProviderContainer &container, const BasicProvider<N> &provider)
    {
        m_subscriptions.push_back(container.listen(provider, [this](const typename N::State &) { emit changed(); }));
    }

signals:
    void changed();

private:
    std::vector<Subscription> m_subscriptions;
};

}  // namespace ostrel::core
