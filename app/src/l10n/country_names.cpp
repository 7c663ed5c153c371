#include "l10n/country_names.h"

#include "l10n/locale_settings.h"

#include <QFile>
#include <QHash>

#include <nlohmann/json.hpp>

#include <array>

namespace ostrel::l10n {

namespace {

using NameMap = QHash<QString, QString>;

std::array<std::optional<NameMap>, kAppLocaleCount> &cache()
{
    static std::array<std::optional<NameMap>, kAppLocaleCount> names;
    return names;
}

QString &assetDirectory()
{
    static QString directory = QStringLiteral(":/assets/country_names");
    return directory;
}

QString valueText(const nlohmann::json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

NameMap readAsset(AppLocale locale)
{
    QFile file(assetDirectory() + u'/' + CountryNames::fileStem(locale) + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto json = nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!json.is_object())
        return {};
    NameMap names;
    for (const auto &[code, name] : json.items())
        names.insert(QString::fromStdString(code).toUpper(), valueText(name));
    return names;
}

}  // namespace

QCoro::Task<void> CountryNames::load(AppLocale locale)
{
    auto &entry = cache()[std::size_t(locale)];
    if (!entry)
        entry = readAsset(locale);
    co_return;
}

std::optional<QString> CountryNames::of(const QString &code)
{
    return of(code, LocaleSettings::instance().currentLocale());
}

std::optional<QString> CountryNames::of(const QString &code, AppLocale locale)
{
    const auto &names = cache()[std::size_t(locale)];
    if (!names)
        return std::nullopt;
    const QString name = names->value(code.trimmed().toUpper());
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString CountryNames::fileStem(AppLocale locale)
{
    return underscoreTag(locale);
}

void CountryNames::setAssetDirectory(const QString &directory)
{
    assetDirectory() = directory;
}

void CountryNames::clearCache()
{
    cache().fill(std::nullopt);
}

}  // namespace ostrel::l10n
