/*
 * Turns the optional fields of an owned eSIM into what the install and guide screens need: checked
 * codes, a launch attempt, a name and guide texts. The code readers only pick out the fields and
 * leave the checking to the functions on plain values. Launching builds on esimValidLpa and awaits
 * an opener; the guide functions choose text keys from the state, the activation kind and the APN,
 * and look them up through esimText. Nothing is kept between calls.
 */
#include "features/esim/domain/esim_install.h"

#include "features/esim/presentation/esim_texts.h"
#include "l10n/country_region.h"

namespace ostrel::esim {

namespace {

// Blank text counts as missing, so callers need only one test, and what comes back is already
// trimmed.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

}  // namespace

std::optional<QString> esimValidLpa(const api::OstrelEsim &esim) { return esimValidLpaText(esim.lpa, esim.activationCode); }

EsimManualCodes esimManualCodes(const api::OstrelEsim &esim)
{
    return esimManualCodesOf(esim.lpa, esim.activationCode, esim.smdpAddress);
}

std::optional<QByteArray> esimQrPicture(const std::optional<api::OstrelEsimQr> &qr)
{
    if (!qr)
        return std::nullopt;
    return esimQrPictureOf(qr->source, qr->src);
}

EsimLinkOpener esimDesktopLpaOpener()
{
    // The lambda captures nothing, so its coroutine does not depend on the function object. That
    // matters in launchEsimInstall, which calls a temporary opener that is gone before the task is
    // awaited.
    return [](QUrl) -> QCoro::Task<bool> { co_return false; };
}

// Both parameters are taken by value so that they live in the coroutine frame until the opener has
// finished.
QCoro::Task<EsimInstallLaunchResult> launchEsimInstall(api::OstrelEsim esim, EsimLinkOpener opener)
{
    EsimInstallLaunchResult result;
    const std::optional<QString> lpa = esimValidLpa(esim);
    // Leaving here, or at the scheme check below, keeps `tried` empty, which tells "nothing to
    // try" from "tried and not taken".
    if (!lpa)
        co_return result;
    const QUrl uri(*lpa);
    if (!uri.isValid() || uri.scheme().isEmpty())
        co_return result;
    // Recorded before the opener runs, so an attempt that throws is still listed.
    result.tried.append(EsimInstallLaunchTarget::lpa);
    try {
        auto opening = opener ? opener(uri) : esimDesktopLpaOpener()(uri);
        result.launched = co_await std::move(opening);
    } catch (...) {
        // A throwing opener, whether it fails on the call or during the await, is reported as not
        // launched and not passed on.
        result.launched = false;
    }
    co_return result;
}

QString esimInstallPlanName(const api::OstrelEsim &esim)
{
    // The order is the priority. A nickname of spaces falls through to the plan name here, unlike
    // in esimGuideSections, where it leads to the generic line name.
    for (const std::optional<QString> &candidate :
         {esim.nickname, esim.planName, esim.plan ? esim.plan->name : std::optional<QString>()}) {
        if (auto name = nonBlank(candidate))
            return *name;
    }
    if (esim.country && !esim.country->trimmed().isEmpty())
        return l10n::esimCountryName(esim.country->trimmed());
    return esimText(QStringLiteral("esimLive.esim"));
}

EsimGuideHeader EsimGuideHeader::of(const api::OstrelEsim &esim)
{
    const QString status = esim.state.trimmed().toLower();
    const std::optional<QString> activation = esim.plan ? esim.plan->activation : std::nullopt;
    auto header = [](const char *title, const char *body, bool install = false) {
        return EsimGuideHeader{esimText(QString::fromLatin1(title)), esimText(QString::fromLatin1(body)), install};
    };
    // The order of these tests matters: active and installed are settled before the `expired` flag
    // is looked at, so an active eSIM with that flag set still gets the connected header.
    if (status == QLatin1String("active"))
        return header("esimLive.guide.connected", "esimLive.guide.connectedBody");
    if (status == QLatin1String("installed")) {
        // A missing activation compares unequal to each of these values and so ends at the
        // "unknown" body.
        if (activation == QStringLiteral("first_use"))
            return header("esimLive.guide.installedNotStarted", "esimLive.guide.installedNotStartedBody");
        if (activation == QStringLiteral("on_install"))
            return header("esimLive.guide.installedStarted", "esimLive.guide.installedStartedBody");
        if (activation == QStringLiteral("on_purchase"))
            return header("esimLive.guide.installed", "esimLive.guide.installedPurchaseBody");
        return header("esimLive.guide.installed", "esimLive.guide.installedUnknownBody");
    }
    static const QStringList ended{QStringLiteral("refunded"), QStringLiteral("expired"), QStringLiteral("exhausted"),
                                   QStringLiteral("suspended"), QStringLiteral("failed")};
    if (ended.contains(status) || esim.expired)
        return header("esimLive.guide.unusable", "esimLive.guide.unusableBody");
    // Any state not matched above, an empty or new one included, lands here, the one header that
    // shows the install button.
    return header("esimLive.guide.notInstalled", "esimLive.guide.notInstalledBody", true);
}

bool esimIsInstalledOrActive(const api::OstrelEsim &esim)
{
    // Normalised as in EsimGuideHeader::of, so " Active" counts as active in both; keep the two in
    // step.
    const QString status = esim.state.trimmed().toLower();
    return status == QLatin1String("installed") || status == QLatin1String("active");
}

QList<EsimGuideSection> esimGuideSections(const api::OstrelEsim &esim)
{
    // A nickname that is there but blank names no line, whatever the plan name.
    const std::optional<QString> named = esim.nickname ? esim.nickname : esim.planName;
    const QString line = named && !named->trimmed().isEmpty() ? named->trimmed()
                                                               : esimText(QStringLiteral("esimLive.guide.yourLine"));
    // Builds a step without an APN; only step 6 fills that field afterwards.
    auto step = [](int number, const char *title, const char *body, const QVariantMap &arguments = {}) {
        return EsimGuideStep{number, esimText(QString::fromLatin1(title)), esimText(QString::fromLatin1(body), arguments),
                             std::nullopt};
    };
    EsimGuideSection before{esimText(QStringLiteral("esimLive.guide.beforeTravel")),
                            {step(1, "esimLive.guide.step1Title", "esimLive.guide.step1Ios", {{QStringLiteral("name"), line}}),
                             step(2, "esimLive.guide.step2Title", "esimLive.guide.step2Ios"),
                             step(3, "esimLive.guide.step3TitleIos", "esimLive.guide.step3Ios")}};
    // The numbers run on from the first section instead of starting again at 1.
    EsimGuideSection land{esimText(QStringLiteral("esimLive.guide.whenLand")),
                          {step(4, "esimLive.guide.step4Title", "esimLive.guide.step4Ios"),
                           step(5, "esimLive.guide.step5Title", "esimLive.guide.step5Ios")}};
    // A blank APN adds no step, so this section has two steps or three. The trimmed value goes
    // into its own field and not into the body text.
    if (auto apn = nonBlank(esim.apn)) {
        EsimGuideStep six = step(6, "esimLive.guide.step6Title", "esimLive.guide.step6Ios");
        six.apn = *apn;
        land.steps.append(six);
    }
    return {before, land};
}

}  // namespace ostrel::esim
