#pragma once

// The phone line of a benchmark, over the loopback server.

#include "canned_server.h"

#include "core/platform/file_secure_store.h"
#include "features/call/data/call_repository.h"
#include "features/offline/data/secure_offline_snapshot_store.h"

#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace ostrel::bench {

inline const QString kPhoneUser = QStringLiteral("user_1");
// Where the call server's answers are served, under the loopback server.
inline const QByteArray kCallApi = "/call/api/call/v1";
inline constexpr qsizetype kPhoneRowsKept = 100;  // the line asks for 100 a page and keeps those

// The phone line of one signed-in user whose call-server token is already stored: its session,
// its offline copies in the app's file store (no keyring), and the repository the pages read.
class PhoneLine {
    // First, so that the store's last write on its way out still finds its folder.
    QTemporaryDir m_dir;
    std::shared_ptr<platform::FileSecureStore> m_store;

public:
    PhoneLine()
    {
        platform::FileSecureStoreOptions options;
        options.path = m_dir.filePath(QStringLiteral("secure_store.bin"));
        options.keyFilePath = m_dir.filePath(QStringLiteral("secure_store.key"));
        options.useSecretService = false;
        m_store = std::make_shared<platform::FileSecureStore>(options);
        QUrl callUrl = server().base();
        callUrl.setPath(QStringLiteral("/call"));
        QCoro::waitFor(m_store->write(call::CallSessionKeys::token(kPhoneUser), QStringLiteral("call-token")));
        QCoro::waitFor(m_store->write(call::CallSessionKeys::url(kPhoneUser), callUrl.toString()));

        call::CallSessionSources sources;
        sources.ticket = []() -> QCoro::Task<api::CallSessionTicket> {
            throw std::runtime_error("the stored call-server token was refused");
            co_return api::CallSessionTicket{};
        };
        sources.client = [](const QUrl &url) {
            return std::make_shared<call::CallApiClient>(url, QStringLiteral("en"), http(), [] { return true; });
        };
        sources.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("benchmark"); };
        sources.stamp = [] { return auth::SessionStamp{kPhoneUser, 1}; };
        sources.store = m_store;
        auto cache = std::make_shared<call::CallOfflineCache>(
            std::make_shared<offline::SecureOfflineSnapshotStore>(m_store),
            [] { return std::optional<QString>(kPhoneUser); }, nullptr, nullptr);
        repository = std::make_shared<call::RemoteCallRepository>(std::make_shared<call::CallSession>(std::move(sources)),
                                                                  std::move(cache));
    }

    std::shared_ptr<call::CallRepository> repository;
};

}  // namespace ostrel::bench
