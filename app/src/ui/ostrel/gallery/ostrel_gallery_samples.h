/*
 * Holds the sample models by value and hands QML a pointer to each through a constant property.
 * The pointers stay the same for the object's whole life, so the properties need no notify signal.
 */
#pragma once

#include "ui/ostrel/widgets/async_retry.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrel::ui {

// Sample states for the control gallery: retry views and error panels in each of their looks,
// with no timers running.
class OstrelGallerySamples : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *loading READ loading CONSTANT)
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *reconnecting READ reconnecting CONSTANT)
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *region READ region CONSTANT)
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *loaded READ loaded CONSTANT)
    Q_PROPERTY(ostrel::ui::OstrelFriendlyErrorModel *notFound READ notFound CONSTANT)
    Q_PROPERTY(ostrel::ui::OstrelFriendlyErrorModel *notFoundOpen READ notFoundOpen CONSTANT)

public:
    explicit OstrelGallerySamples(QObject *parent = nullptr);

    // The pointer leads into this object: callers must neither delete it nor keep it once the
    // samples object is gone.
    OstrelAsyncRetryModel *loading() { return &m_loading; }
    OstrelAsyncRetryModel *reconnecting() { return &m_reconnecting; }
    OstrelAsyncRetryModel *region() { return &m_region; }
    OstrelAsyncRetryModel *loaded() { return &m_loaded; }
    OstrelFriendlyErrorModel *notFound() { return &m_notFound; }
    OstrelFriendlyErrorModel *notFoundOpen() { return &m_notFoundOpen; }

private:
    // Freed as members, so they must not be given a parent that would delete them too.
    OstrelAsyncRetryModel m_loading;
    OstrelAsyncRetryModel m_reconnecting;
    OstrelAsyncRetryModel m_region;
    OstrelAsyncRetryModel m_loaded;
    OstrelFriendlyErrorModel m_notFound;
    // A second model because the toggled details are state of the model, not of the error.
    OstrelFriendlyErrorModel m_notFoundOpen;
};

}  // namespace ostrel::ui
