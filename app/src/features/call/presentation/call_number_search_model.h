#pragma once

#include "core/providers/providers.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_page_result.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ostrel::call {

// The recent areas after `area` of `country` was chosen: its entry first, no repeat, at most 4.
QStringList callRecentAreasAfter(const QStringList &recent, const QString &country, const QString &area);

// "/call/get-number/search": the area codes of one country and number type, filtered as the
// user types; answers the get-a-number page with the area chosen, or with nothing.
class CallNumberSearchModel : public QObject {
    Q_OBJECT
    // Empty without a country.
    Q_PROPERTY(QString searching READ searching NOTIFY changed)
    // The recent areas of this country, shown while the query is empty.
    Q_PROPERTY(QStringList recent READ recent NOTIFY changed)
    // "areas", "noAreas" or "noMatch".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString resultsCaption READ resultsCaption NOTIFY changed)
    // Maps of code, place and count (empty when unknown), in directory order.
    Q_PROPERTY(QVariantList areas READ areas NOTIFY changed)
    Q_PROPERTY(QString noMatch READ noMatch NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    // `type` as the route gives it: "local", "mobile" or "tollFree".
    CallNumberSearchModel(core::ProviderContainer &container, CallPlatform platform, QString country, NumberType type,
                          QObject *parent = nullptr);
    ~CallNumberSearchModel() override;

    QString query() const { return m_query; }
    QString searching() const;
    QStringList recent() const;
    QString state() const;
    QString resultsCaption() const;
    QVariantList areas() const;
    QString noMatch() const;
    QVariantMap texts() const;

    // Every change of the field: the query follows 300 ms after the last one.
    Q_INVOKABLE void edit(const QString &text);
    Q_INVOKABLE void choose(const QString &area) { close(area); }
    Q_INVOKABLE void cancel() { close(std::nullopt); }
    Q_INVOKABLE void clearRecent();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();
    void close(const std::optional<QString> &area);
    QList<AreaMatch> matches() const;

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    std::shared_ptr<CallPageResult> m_result;
    QString m_country;
    NumberType m_type;
    std::vector<core::Subscription> m_watches;
    QList<AreaMatch> m_directory;
    QString m_query;
    std::unique_ptr<ui::UiTimerHandle> m_debounce;
};

}  // namespace ostrel::call
