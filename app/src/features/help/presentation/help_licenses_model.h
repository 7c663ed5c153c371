#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace ostrel::help {

// A licence paragraph as the page flows it: the hard line breaks of a text wrapped for a wide
// terminal become spaces, so the page wraps it to its own width; a line that starts a list item
// keeps its break.
QString flowLicenceParagraph(const QString &paragraph);

// The licence page: the application's name and version over every registered licence notice.
class HelpLicensesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString applicationName READ applicationName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    // Maps of packages (joined by ", ") and paragraphs (a list of texts), in registry order.
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)

public:
    explicit HelpLicensesModel(QString applicationName, QObject *parent = nullptr);

    QString applicationName() const { return m_applicationName; }
    QString version() const;
    QVariantList entries() const { return m_entries; }

private:
    QString m_applicationName;
    QVariantList m_entries;
};

}  // namespace ostrel::help
