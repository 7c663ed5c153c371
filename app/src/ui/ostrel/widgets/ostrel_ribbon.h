#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel::ui {

class OstrelTheme;

// The decorative ribbon under the onboarding hero: a dot, two strands in the brand oranges
// fading into ok, three nodes and an end mark, 300 x 60. Painted once per token set.
class OstrelRibbon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OstrelRibbon(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

protected:
    void componentComplete() override;

private:
    QPointer<OstrelTheme> m_theme;
};

}  // namespace ostrel::ui
