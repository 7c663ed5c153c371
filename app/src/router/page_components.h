#pragma once

#include <QString>
#include <QUrl>

namespace ostrel::app {

// The QML component that shows a page of the route table, by the page's name. A page whose
// area has no screen yet is shown by the one placeholder page, which names it.
QUrl pageComponent(const QString &pageName);

// The component of the app's own QML files ("ShellPage" is qml/ShellPage.qml of the module).
QUrl appQmlComponent(const QString &fileStem);

bool isPlaceholderPage(const QString &pageName);

}  // namespace ostrel::app
