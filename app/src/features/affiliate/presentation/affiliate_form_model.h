#pragma once

#include "features/affiliate/presentation/affiliate_page_model.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace ostrel::affiliate {

// A payout form: one request at a time, busy while it runs, and one error line under the form.
class AffiliateFormModel : public AffiliatePageModel {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using AffiliatePageModel::AffiliatePageModel;

    bool busy() const { return m_busy; }
    QString error() const { return m_error.value_or(QString()); }

protected:
    // Runs `request` with the form busy and its error line cleared. The back end's refusal gets
    // the line `refused` words (none when it marks the fields instead); any other failure says
    // the request failed. True when it succeeded and the page is still there.
    QCoro::Task<bool> submit(std::function<QCoro::Task<void>()> request,
                             std::function<std::optional<QString>(const std::exception_ptr &)> refused);

private:
    bool m_busy = false;
    std::optional<QString> m_error;
};

}  // namespace ostrel::affiliate
