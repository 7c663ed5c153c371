#pragma once

#include "core/providers/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::auth {

// The country of the app store's storefront, sent with a sign-in link's verification.
class StoreCountryReader {
public:
    virtual ~StoreCountryReader() = default;
    virtual QCoro::Task<std::optional<QString>> read() = 0;
};

// The storefront of the platform's app store; the desktop has none, so it answers none at once.
class StorefrontCountryReader final : public StoreCountryReader {
public:
    QCoro::Task<std::optional<QString>> read() override;
};

// Trimmed and upper-cased, kept only when it is three letters A-Z (a storefront's alpha-3 code).
std::optional<QString> normalizeStoreCountry(const std::optional<QString> &country);

// The reader's answer normalised, or none when it fails or does not answer within `limit`.
QCoro::Task<std::optional<QString>> awaitStoreCountry(QCoro::Task<std::optional<QString>> pending,
                                                      std::chrono::milliseconds limit = std::chrono::seconds(2));

inline const core::Provider<std::shared_ptr<StoreCountryReader>> storeCountryReaderProvider{
    "storeCountryReaderProvider", [](core::Ref &) -> std::shared_ptr<StoreCountryReader> {
        return std::make_shared<StorefrontCountryReader>();
    }};

}  // namespace ostrel::auth
