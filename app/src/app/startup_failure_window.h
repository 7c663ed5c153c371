#pragma once

#include <QRasterWindow>
#include <QString>

namespace ostrel::app {

// The window that says why the app could not start: drawn without QML, so that it shows
// even when the interface itself is what failed. Closing it ends the app.
class StartupFailureWindow : public QRasterWindow {
    Q_OBJECT

public:
    explicit StartupFailureWindow(QString reason);

    const QString &reason() const { return m_reason; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_reason;
};

}  // namespace ostrel::app
