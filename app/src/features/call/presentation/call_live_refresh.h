#pragma once

#include "features/call/application/call_live_poller.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>

namespace ostrel::call {

// Wraps a phone-line page: while the page is shown (its effective visibility, which the
// shell and the page stacks set), the lists it names are kept fresh by the poller. Keys are
// "status", "wallet", "calls", "threads", "voicemails", "contacts" and "thread:<id>".
class CallLiveRefresh : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QStringList keys READ keys WRITE setKeys NOTIFY keysChanged)

public:
    explicit CallLiveRefresh(QQuickItem *parent = nullptr);
    ~CallLiveRefresh() override;

    // The poller the items of this run use; start-up sets it.
    static void setPoller(CallLivePoller *poller);
    void usePoller(CallLivePoller *poller);

    QStringList keys() const { return m_keys; }
    void setKeys(const QStringList &keys);

signals:
    void keysChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QList<CallLiveKey> liveKeys() const;
    void ensureRegistered();

    QStringList m_keys;
    QPointer<CallLivePoller> m_poller;
    int m_token = 0;
    bool m_complete = false;
    bool m_shown = false;
};

}  // namespace ostrel::call
