#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace ostrel::vpn {

// The app's shared VPN log, shown by the VPN diagnostics and kept in memory only: the last
// 1,000 lines, each "HH:mm:ss" in local time, two blanks and the text.
class VpnLogBuffer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 1000;

    explicit VpnLogBuffer(std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    void add(const QString &text);
    QStringList lines() const { return lines_; }
    QString asText() const { return lines_.join(u'\n'); }
    void clear();

signals:
    void changed();

private:
    std::function<QDateTime()> now_;
    QStringList lines_;
};

}  // namespace ostrel::vpn
