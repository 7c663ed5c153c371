#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/platform/external_apps.h"
#include "core/providers/providers.h"

#include <QObject>
#include <QVariantMap>

namespace ostrel::update {

// The update gate around every page: after the first frame it checks the app version, and
// again on each return to the foreground (at most every 6 h). A forced update covers the
// window with the update-required notice; a suggestion floats the update card above the
// page until "Later".
class UpdateGateModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool forced READ forced NOTIFY changed)
    Q_PROPERTY(bool suggestionVisible READ suggestionVisible NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    UpdateGateModel(core::ProviderContainer &container, platform::AppLifecycle &lifecycle, platform::OpenUrl openUrl,
                    QObject *parent = nullptr);

    bool forced() const;
    bool suggestionVisible() const;
    QVariantMap texts() const;

    // A window's first frame will call firstFrame(): until then a resume checks nothing (the
    // window's first activation comes before that frame, whose own check follows).
    void awaitFirstFrame() { m_awaitingFrame = true; }
    // The first frame is on screen: the first check, without waiting.
    Q_INVOKABLE void firstFrame();
    Q_INVOKABLE void openUpdate();
    Q_INVOKABLE void later();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    core::ProviderContainer &m_container;
    platform::OpenUrl m_openUrl;
    core::Subscription m_watch;
    bool m_checkedFirst = false;
    bool m_awaitingFrame = false;
};

}  // namespace ostrel::update
