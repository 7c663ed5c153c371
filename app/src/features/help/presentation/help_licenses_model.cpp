#include "features/help/presentation/help_licenses_model.h"

#include "core/platform/app_info.h"
#include "ui/ostrel/primitives/ostrel_licenses.h"

#include <QRegularExpression>

namespace ostrel::help {

QString flowLicenceParagraph(const QString &paragraph)
{
    // "1.", "2)", "(a)", "-", "*", "•" open a list item.
    static const QRegularExpression listItem(QStringLiteral("^(\\d+[.)]|\\([0-9a-zA-Z]+\\)|[-*\u2022])\\s"));
    QString flowed;
    for (const QString &raw : paragraph.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")))) {
        const QString line = raw.simplified();
        if (line.isEmpty())
            continue;
        if (!flowed.isEmpty())
            flowed += listItem.match(line).hasMatch() ? QLatin1Char('\n') : QLatin1Char(' ');
        flowed += line;
    }
    return flowed;
}

namespace {
QStringList flowed(const QStringList &paragraphs)
{
    QStringList out;
    for (const QString &paragraph : paragraphs)
        out.append(flowLicenceParagraph(paragraph));
    return out;
}
}  // namespace

HelpLicensesModel::HelpLicensesModel(QString applicationName, QObject *parent)
    : QObject(parent), m_applicationName(std::move(applicationName))
{
    for (const ui::LicenseEntry &entry : ui::LicenseRegistry::entries())
        m_entries.append(QVariantMap{{QStringLiteral("packages"), entry.packages.join(QStringLiteral(", "))},
                                     {QStringLiteral("paragraphs"), flowed(entry.paragraphs)}});
}

QString HelpLicensesModel::version() const { return platform::appVersion(); }

}  // namespace ostrel::help
