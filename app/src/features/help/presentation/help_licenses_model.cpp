#include "features/help/presentation/help_licenses_model.h"

#include "core/platform/app_info.h"
#include "ui/ostrel/primitives/ostrel_licenses.h"

namespace ostrel::help {

HelpLicensesModel::HelpLicensesModel(QString applicationName, QObject *parent)
    : QObject(parent), m_applicationName(std::move(applicationName))
{
    for (const ui::LicenseEntry &entry : ui::LicenseRegistry::entries())
        m_entries.append(QVariantMap{{QStringLiteral("packages"), entry.packages.join(QStringLiteral(", "))},
                                     {QStringLiteral("paragraphs"), entry.paragraphs}});
}

QString HelpLicensesModel::version() const { return platform::appVersion(); }

}  // namespace ostrel::help
