/*
 * Reflows licence notices for display and serves them with the application's name and version. The
 * constructor walks the licence registry once, passes each paragraph through flowLicenceParagraph
 * and keeps the finished maps, so later reads of the entries do no text work. Two line tests help
 * that function decide which line breaks survive.
 */
#include "features/help/presentation/help_licenses_model.h"

#include "core/platform/app_info.h"
#include "ui/ostrel/primitives/ostrel_licenses.h"

#include <QRegularExpression>

namespace ostrel::help {

namespace {

// "1.", "2)", "1.1.", "3.1.4)", "(a)", "-", "*", "•" open a list item or a numbered clause.
bool opensItem(const QString &line)
{
    // The blank after the marker is required, so a line that opens with "1.5" or "-flag" counts as
    // running text.
    static const QRegularExpression item(QStringLiteral("^(\\d+(\\.\\d+)*[.)]|\\([0-9a-zA-Z]+\\)|[-*\u2022])\\s"));
    return item.match(line).hasMatch();
}

// A line of one repeated mark ("=====", "-----", "* * *"): it underlines a heading or parts sections.
bool isRule(const QString &line)
{
    static const QRegularExpression rule(QStringLiteral("^([-=_*~#])( ?\\1){2,}$"));
    return rule.match(line).hasMatch();
}

}  // namespace

QString flowLicenceParagraph(const QString &paragraph)
{
    // "\r\n" is tried first: taken as two breaks, it would leave an empty line after every line
    // and turn each into a paragraph.
    const QStringList lines = paragraph.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    QString flowed;
    bool blank = false;
    bool lineEnded = false;  // the last line kept stands alone: a heading or a rule
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].simplified();
        if (line.isEmpty()) {
            // Blank lines before the first text leave no trace, and a run of them makes one gap,
            // written only once another line of text follows.
            blank = !flowed.isEmpty();
            continue;
        }
        const bool rule = isRule(line);
        // A heading is known by the rule below it: the lines "Title", "=====", "Some", "text" keep
        // the breaks around the rule and end in "Some text".
        const bool heading = !rule && i + 1 < lines.size() && isRule(lines[i + 1].simplified());
        if (blank)
            flowed += QStringLiteral("\n\n");
        else if (!flowed.isEmpty())
            flowed += lineEnded || rule || heading || opensItem(line) ? QLatin1Char('\n') : QLatin1Char(' ');
        flowed += line;
        blank = false;
        lineEnded = rule || heading;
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
