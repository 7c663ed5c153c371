#pragma once

#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "features/help/presentation/help_article_model.h"
#include "features/help/presentation/help_licenses_model.h"
#include "features/help/presentation/help_screen_model.h"

#include <QObject>
#include <QUrl>

namespace ostrel::help {

// Makes the help pages' view models for QML, as the singleton HelpScreens of the module
// Ostrel.Help; the page that asks owns its model.
class HelpScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    HelpScreens(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::help::HelpScreenModel *helpModel(QObject *owner);
    Q_INVOKABLE ostrel::help::HelpArticleModel *articleModel(const QString &slug, QObject *owner);
    Q_INVOKABLE ostrel::help::HelpLicensesModel *licensesModel(QObject *owner);

private:
    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
};

// Registers HelpScreens (the given instance) in Ostrel.Help; once, before the first QML engine
// loads a help page.
void registerHelpQmlTypes(HelpScreens *screens);

QUrl helpScreenUrl();         // "/settings/help"
QUrl helpArticleScreenUrl();  // "/settings/help/:slug", argument "slug"

}  // namespace ostrel::help
