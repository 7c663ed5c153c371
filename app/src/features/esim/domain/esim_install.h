#pragma once

#include "features/esim/domain/esim_install_codes.h"

#include <models/esim_owned.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ostrel::esim {

// Which install data of an owned eSIM may be used. A copy served offline carries none of it,
// so every function here copes with it missing.

// The readers of esim_install_codes.h on an owned eSIM.
std::optional<QString> esimValidLpa(const api::OstrelEsim &esim);
EsimManualCodes esimManualCodes(const api::OstrelEsim &esim);
std::optional<QByteArray> esimQrPicture(const std::optional<api::OstrelEsimQr> &qr);

enum class EsimInstallLaunchTarget { lpa };
struct EsimInstallLaunchResult {
    bool launched = false;
    QList<EsimInstallLaunchTarget> tried;
};
// Hands a link to another program; true when it was taken. This build has no eSIM setup to
// hand an activation string to: its opener answers false and passes it to no program (a
// generic opener could hand it to a browser).
using EsimLinkOpener = std::function<QCoro::Task<bool>(QUrl url)>;
EsimLinkOpener esimDesktopLpaOpener();
// Tries the valid LPA as a URI with a scheme; launched on the first that the opener takes.
QCoro::Task<EsimInstallLaunchResult> launchEsimInstall(api::OstrelEsim esim, EsimLinkOpener opener);

// The name the install screen gives the eSIM: nickname, plan name or plan facts' name (the
// first not blank, trimmed), else the country's name, else "eSIM".
QString esimInstallPlanName(const api::OstrelEsim &esim);

// The guide's header for the eSIM's status and activation kind.
struct EsimGuideHeader {
    QString title;
    QString body;
    bool showInstallButton = false;

    static EsimGuideHeader of(const api::OstrelEsim &esim);
};
bool esimIsInstalledOrActive(const api::OstrelEsim &esim);

struct EsimGuideStep {
    int number = 0;
    QString title;
    QString body;
    std::optional<QString> apn;
};
struct EsimGuideSection {
    QString title;
    QList<EsimGuideStep> steps;
};
// "Before you travel" (steps 1-3) and "When you land" (4, 5 and, with an APN, 6).
QList<EsimGuideSection> esimGuideSections(const api::OstrelEsim &esim);

}  // namespace ostrel::esim
