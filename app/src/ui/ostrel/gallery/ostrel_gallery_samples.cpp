/*
 * Fills the gallery's six models once, in the constructor, with fixed values and hand-made API
 * errors, so each sample shows its state without a request being made.
 */
#include "ui/ostrel/gallery/ostrel_gallery_samples.h"

#include "exceptions.h"

#include <chrono>

namespace ostrel::ui {

namespace {
std::exception_ptr apiError(int status, const QString &code, const QString &message, const QString &detail = {})
{
    api::Problem problem;
    problem.status = status;
    problem.code = code;
    problem.message = message;
    // An empty detail leaves the field untouched, as for the 451 sample; only the not-found panels
    // pass one.
    if (!detail.isEmpty())
        problem.detail = detail;
    return std::make_exception_ptr(api::OstrelApiException(problem));
}
}  // namespace

OstrelGallerySamples::OstrelGallerySamples(QObject *parent) : QObject(parent)
{
    // An hour's delay: the gallery never retries.
    for (auto *model : {&m_loading, &m_reconnecting, &m_region, &m_loaded})
        model->setRetryDelay(std::chrono::hours(1));
    m_loading.setValue(RetryValue{true, false, nullptr});
    m_reconnecting.setValue(RetryValue{false, false, apiError(404, QStringLiteral("not_found"), QStringLiteral("Not found"))});
    m_region.setValue(RetryValue{false, false, apiError(451, QStringLiteral("region"), QStringLiteral("Unavailable"))});
    m_loaded.setValue(RetryValue{false, true, nullptr});
    // Both panels share this one exception object.
    const auto notFound = apiError(404, QStringLiteral("not_found"), QStringLiteral("Not found"), QStringLiteral("No such alias"));
    m_notFound.setError(notFound);
    m_notFoundOpen.setError(notFound);
    // The toggle is all that sets this panel apart from m_notFound, which gets the same error and
    // no toggle.
    m_notFoundOpen.toggleDetails();
}

}  // namespace ostrel::ui
