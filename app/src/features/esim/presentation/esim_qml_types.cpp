/*
 * Makes the eSIM C++ items and the save dialog bridge available to QML by import, and gives the
 * resource URLs of two QML views.
 */
#include "features/esim/presentation/esim_qml_types.h"

#include "features/auth/presentation/qr_code_item.h"
#include "features/esim/application/esim_qr_actions.h"
#include "features/esim/presentation/esim_painters.h"

#include <QQmlEngine>

namespace ostrel::esim {

void registerEsimQmlTypes()
{
    // The static's initialiser runs on the first call only, even with concurrent callers; later
    // calls skip it.
    static const bool registered = [] {
        const char *uri = "Ostrel.Esim";
        qmlRegisterType<EsimScenePainterItem>(uri, 1, 0, "EsimScenePainter");
        qmlRegisterType<EsimDashedBoxItem>(uri, 1, 0, "EsimDashedBox");
        qmlRegisterType<EsimSparklineItem>(uri, 1, 0, "EsimSparkline");
        qmlRegisterType<auth::QrCodeItem>(uri, 1, 0, "QrCode");
        // QML shares this existing object instead of creating one, so it must outlive the engine
        // using it.
        qmlRegisterSingletonInstance(uri, 1, 0, "EsimSaveDialog", &EsimSaveDialogBridge::instance());
        return true;
    }();
    Q_UNUSED(registered);
}

QUrl esimManualInstallSheetUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/EsimManualInstallSheet.qml")); }
QUrl esimGuideBodyUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/EsimGuideBody.qml")); }

}  // namespace ostrel::esim
