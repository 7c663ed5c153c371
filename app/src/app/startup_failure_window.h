#pragma once

#include <QRasterWindow>
#include <QString>

#include <exception>
#include <memory>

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

// What start-up does when the interface cannot start: reports the error, logs it and shows
// the window with its message.
std::unique_ptr<StartupFailureWindow> showStartupFailure(const std::exception_ptr &error);

}  // namespace ostrel::app
