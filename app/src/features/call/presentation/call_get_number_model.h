#pragma once

#include "core/providers/providers.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

// "mobile" gives mobile, "toll-free" or "tollFree" toll-free, anything else local.
NumberType numberTypeFromQuery(const QString &value);
// "local", "mobile" or "toll-free": the value in page paths and control keys.
QString numberTypeQuery(NumberType type);
// "Local", "Mobile" or "Toll-free".
QString numberTypeLabel(NumberType type);

// "/call/get-number": a country, a number type and an optional area, the numbers on offer with
// their rent, and the claim of the one picked.
class CallGetNumberModel : public QObject {
    Q_OBJECT
    // "loading" (also after a failure), "empty" or "ready".
    Q_PROPERTY(QString countriesState READ countriesState NOTIFY changed)
    // Maps of code and selected, in the order received.
    Q_PROPERTY(QVariantList countries READ countries NOTIFY changed)
    // The chosen country's name; empty when none is chosen.
    Q_PROPERTY(QString countryName READ countryName NOTIFY changed)
    // Maps of key (the query value), label and selected, local first.
    Q_PROPERTY(QVariantList types READ types NOTIFY changed)
    Q_PROPERTY(bool hasArea READ hasArea NOTIFY changed)
    Q_PROPERTY(QString areaText READ areaText NOTIFY changed)
    Q_PROPERTY(QString offersCaption READ offersCaption NOTIFY changed)
    // Maps of number (as received), display, place, price and picked.
    Q_PROPERTY(QVariantList offers READ offers NOTIFY changed)
    Q_PROPERTY(QString intro READ intro NOTIFY changed)
    Q_PROPERTY(bool priced READ priced NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
    Q_PROPERTY(bool notYet READ notYet NOTIFY changed)
    // Empty without a price.
    Q_PROPERTY(QString monthlyLine READ monthlyLine NOTIFY changed)
    Q_PROPERTY(bool claiming READ claiming NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    // `country` and `area` as the query gave them; `type` is the route's "local", "mobile" or
    // "tollFree", or empty when the query had none.
    CallGetNumberModel(core::ProviderContainer &container, CallPlatform platform, std::optional<QString> country,
                       NumberType type, std::optional<QString> area, QObject *parent = nullptr);
    ~CallGetNumberModel() override;

    QString countriesState() const;
    QVariantList countries() const;
    QString countryName() const;
    QVariantList types() const;
    bool hasArea() const { return m_area.has_value(); }
    QString areaText() const;
    QString offersCaption() const;
    QVariantList offers() const;
    QString intro() const;
    bool priced() const;
    QString buttonLabel() const;
    bool buttonEnabled() const;
    bool notYet() const { return !m_hasActions; }
    QString monthlyLine() const;
    bool claiming() const { return m_claiming; }
    QVariantMap texts() const;

    std::optional<QString> chosenCountry() const { return m_chosen; }
    NumberType type() const { return m_type; }
    std::optional<QString> area() const { return m_area; }
    // The offer the price lines and the claim use.
    std::optional<NumberOffer> offerInUse() const;

    Q_INVOKABLE void chooseCountry(const QString &code);
    Q_INVOKABLE void chooseType(const QString &key);
    Q_INVOKABLE void clearArea();
    Q_INVOKABLE void pick(const QString &phoneNumber);
    Q_INVOKABLE void search();
    Q_INVOKABLE void claim();
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();
    void clearChoice();
    QCoro::Task<> runSearch(QString location);
    QCoro::Task<> runClaim(QString country, NumberOffer offer, NumberType type);
    std::optional<QString> price() const;

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    std::vector<core::Subscription> m_watches;
    core::Subscription m_offersWatch;
    std::optional<NumberSearchArgs> m_watched;
    std::optional<QString> m_country;
    NumberType m_type = NumberType::local;
    std::optional<QString> m_area;
    std::optional<QString> m_picked;
    std::optional<QList<NumberCountry>> m_countries;
    std::optional<QString> m_chosen;
    QList<NumberOffer> m_offers;
    bool m_hasActions = false;
    bool m_claiming = false;
};

}  // namespace ostrel::call
