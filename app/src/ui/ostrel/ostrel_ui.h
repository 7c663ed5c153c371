#pragma once

class QQmlEngine;

namespace ostrel::ui {

// Makes the design system's QML module "Ostrel.Ui" importable by the engine: registers its
// types, puts its resources on the import path and loads the shipped fonts. Call once per
// engine before loading QML that imports it.
void registerOstrelUi(QQmlEngine &engine);
// The same without the fonts: enough to compile QML that imports the module, not to build it.
void registerOstrelUiTypes(QQmlEngine &engine);

}  // namespace ostrel::ui
