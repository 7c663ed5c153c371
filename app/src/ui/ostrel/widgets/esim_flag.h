#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrel::api {
struct OstrelEsim;
}

namespace ostrel::ui {

// What a flag badge shows: the anchor country (one sovereign code, or empty), the region
// badge and the emoji to draw when there is no image.
struct EsimFlagSpec {
    QString anchor;
    std::optional<QString> regionBadge;
    QString fallbackEmoji;

    // A plan's badge: no anchor for a regional plan.
    static EsimFlagSpec plan(const QStringList &countries, bool regional, const std::optional<QString> &regionKey = {},
                             const QString &fallbackEmoji = {});
    // An owned eSIM's badge, from its countries, own country and region key.
    static EsimFlagSpec esim(const QStringList &countries, const std::optional<QString> &country,
                             const std::optional<QString> &region);
    static EsimFlagSpec esim(const api::OstrelEsim &esim);

    // The lower-case image code ("gb" for GB and GB-SCT), empty without an anchor.
    QString flagCode() const;
    // The emoji drawn in place of a missing image.
    QString emoji() const;
    // The pill's text: the region badge, else "GLOBAL".
    QString pillText() const;
};

// The pill's font size: 0.34 of its height, kept within 9..12.
qreal flagPillFontSize(qreal height);
// ":/assets/flags/<code>.png" when the app carries that image, else empty.
QString flagImageSource(const QString &flagCode);

// The badge for QML: EsimFlag binds these.
class EsimFlagModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList countries READ countries WRITE setCountries NOTIFY inputChanged)
    Q_PROPERTY(bool regional READ regional WRITE setRegional NOTIFY inputChanged)
    Q_PROPERTY(QString regionKey READ regionKey WRITE setRegionKey NOTIFY inputChanged)
    Q_PROPERTY(QString fallbackEmoji READ fallbackEmoji WRITE setFallbackEmoji NOTIFY inputChanged)
    // The eSIM form: set esimCountry (and region) instead of regional/regionKey.
    Q_PROPERTY(bool fromEsim READ fromEsim WRITE setFromEsim NOTIFY inputChanged)
    Q_PROPERTY(QString esimCountry READ esimCountry WRITE setEsimCountry NOTIFY inputChanged)
    Q_PROPERTY(QString esimRegion READ esimRegion WRITE setEsimRegion NOTIFY inputChanged)
    Q_PROPERTY(bool showPill READ showPill NOTIFY inputChanged)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY inputChanged)
    Q_PROPERTY(QString emoji READ emoji NOTIFY inputChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY inputChanged)
    Q_PROPERTY(QString anchor READ anchor NOTIFY inputChanged)

public:
    using QObject::QObject;

    QStringList countries() const { return m_countries; }
    void setCountries(const QStringList &v) { set(m_countries, v); }
    bool regional() const { return m_regional; }
    void setRegional(bool v) { set(m_regional, v); }
    QString regionKey() const { return m_regionKey; }
    void setRegionKey(const QString &v) { set(m_regionKey, v); }
    QString fallbackEmoji() const { return m_fallbackEmoji; }
    void setFallbackEmoji(const QString &v) { set(m_fallbackEmoji, v); }
    bool fromEsim() const { return m_fromEsim; }
    void setFromEsim(bool v) { set(m_fromEsim, v); }
    QString esimCountry() const { return m_esimCountry; }
    void setEsimCountry(const QString &v) { set(m_esimCountry, v); }
    QString esimRegion() const { return m_esimRegion; }
    void setEsimRegion(const QString &v) { set(m_esimRegion, v); }

    EsimFlagSpec spec() const;
    bool showPill() const { return spec().flagCode().isEmpty(); }
    QString imageSource() const;
    QString emoji() const { return spec().emoji(); }
    QString pillText() const { return spec().pillText(); }
    QString anchor() const { return spec().anchor; }
    Q_INVOKABLE qreal pillFontSize(qreal height) const { return flagPillFontSize(height); }

signals:
    void inputChanged();

private:
    template <typename T>
    void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit inputChanged();
    }

    QStringList m_countries;
    bool m_regional = false;
    QString m_regionKey;
    QString m_fallbackEmoji;
    bool m_fromEsim = false;
    QString m_esimCountry;
    QString m_esimRegion;
};

}  // namespace ostrel::ui
