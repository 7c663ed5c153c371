/*
 * Loads a small QML item with a real engine and checks that its text bindings follow the settings.
 * The bindings call t on Texts.tr, so a new tree must make them run again without any help from
 * the item. The test changes the shared LocaleSettings step by step, and each step builds on the
 * overrides left by the one before.
 */
#include "l10n/locale_settings.h"
#include "l10n/translation_provider.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>

using namespace ostrel::l10n;

namespace {

// A QML binding that reads a text through Texts.tr reads it again after a locale switch and
// after new downloaded texts, with named arguments passed from QML.
TEST(QmlTexts, BindingsFollowLocaleAndOverrides)
{
    // Must come before the component is compiled, or its import of Ostrel.L10n finds no module.
    registerTranslationQmlTypes();
    QQmlEngine engine;
    QList<QQmlError> warnings;
    // An error inside a binding does not fail create() but is reported as a warning, so warnings
    // are gathered and checked at the end.
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError> &w) { warnings += w; });
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Ostrel.L10n
        Text {
            property string version: "2.1"
            property string retry: Texts.tr.t("common.retry")
            property string locale: Texts.languageTag
            text: Texts.tr.t("update.available.title", { version: version })
        }
    )", QUrl(QStringLiteral("qrc:/l10n_test.qml")));
    // create() hands the object to the caller. It is declared after the engine and so is destroyed
    // before it.
    std::unique_ptr<QObject> item(component.create());
    ASSERT_TRUE(item) << component.errorString().toStdString();

    auto &settings = LocaleSettings::instance();
    EXPECT_EQ(item->property("text").toString(), "Ostrel 2.1 is available");
    EXPECT_EQ(item->property("retry").toString(), "Retry");

    QCoro::waitFor(settings.overrideFromMap(AppLocale::en, {{"common.retry", "Again"}}));
    EXPECT_EQ(item->property("retry").toString(), "Again");

    QCoro::waitFor(settings.overrideFromMap(AppLocale::frFr, {{"update.available.title", "Ostrel {version} est disponible"},
                                                              {"common.retry", "Réessayer"}}));
    EXPECT_EQ(item->property("retry").toString(), "Again");  // not the current locale yet
    QCoro::waitFor(settings.setLocale(AppLocale::frFr));
    EXPECT_EQ(item->property("text").toString(), "Ostrel 2.1 est disponible");
    EXPECT_EQ(item->property("retry").toString(), QString::fromUtf8("Réessayer"));
    EXPECT_EQ(item->property("locale").toString(), "fr-FR");

    // The binding also depends on the item's own property: a new version re-evaluates it with the
    // French text still in place.
    item->setProperty("version", "3.0");
    EXPECT_EQ(item->property("text").toString(), "Ostrel 3.0 est disponible");

    QCoro::waitFor(settings.setLocale(AppLocale::en));
    EXPECT_EQ(item->property("text").toString(), "Ostrel 3.0 is available");
    // The English override from the start outlived the time in French.
    EXPECT_EQ(item->property("retry").toString(), "Again");
    // The message is built only when the check fails, so first() is not called on an empty list.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.first().toString().toStdString();
    QCoro::waitFor(settings.overrideFromMap(AppLocale::en, {}));
}

}  // namespace
