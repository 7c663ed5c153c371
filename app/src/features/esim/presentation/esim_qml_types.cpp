#include "features/esim/presentation/esim_qml_types.h"

#include "features/auth/presentation/qr_code_item.h"
#include "features/esim/application/esim_qr_actions.h"
#include "features/esim/presentation/esim_install_models.h"
#include "features/esim/presentation/esim_manage_models.h"
#include "features/esim/presentation/esim_order_model.h"
#include "features/esim/presentation/esim_painters.h"
#include "features/esim/presentation/esim_plan_models.h"
#include "features/esim/presentation/esim_topup_sheet_model.h"

#include <QQmlEngine>

namespace ostrel::esim {

void registerEsimQmlTypes()
{
    static const bool registered = [] {
        const char *uri = "Ostrel.Esim";
        const QString made = QStringLiteral("made in C++");
        qmlRegisterType<EsimScenePainterItem>(uri, 1, 0, "EsimScenePainter");
        qmlRegisterType<EsimDashedBoxItem>(uri, 1, 0, "EsimDashedBox");
        qmlRegisterType<EsimSparklineItem>(uri, 1, 0, "EsimSparkline");
        qmlRegisterType<auth::QrCodeItem>(uri, 1, 0, "QrCode");
        qmlRegisterSingletonInstance(uri, 1, 0, "EsimSaveDialog", &EsimSaveDialogBridge::instance());
        qmlRegisterUncreatableType<EsimManualSheetModel>(uri, 1, 0, "EsimManualSheetModel", made);
        qmlRegisterUncreatableType<EsimGuideModel>(uri, 1, 0, "EsimGuideModel", made);
        qmlRegisterUncreatableType<EsimInstallModel>(uri, 1, 0, "EsimInstallModel", made);
        qmlRegisterUncreatableType<EsimQrShareModel>(uri, 1, 0, "EsimQrShareModel", made);
        qmlRegisterUncreatableType<EsimOrderModel>(uri, 1, 0, "EsimOrderModel", made);
        qmlRegisterUncreatableType<EsimRefundLinkModel>(uri, 1, 0, "EsimRefundLinkModel", made);
        qmlRegisterUncreatableType<EsimLabelEditorModel>(uri, 1, 0, "EsimLabelEditorModel", made);
        qmlRegisterUncreatableType<EsimTopupSheetModel>(uri, 1, 0, "EsimTopupSheetModel", made);
        qmlRegisterUncreatableType<EsimPlanPageModel>(uri, 1, 0, "EsimPlanPageModel", made);
        qmlRegisterUncreatableType<EsimReviewModel>(uri, 1, 0, "EsimReviewModel", made);
        return true;
    }();
    Q_UNUSED(registered);
}

QUrl esimManualInstallSheetUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/EsimManualInstallSheet.qml")); }
QUrl esimGuideBodyUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/EsimGuideBody.qml")); }

}  // namespace ostrel::esim
