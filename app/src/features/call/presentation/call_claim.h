#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ostrel::call {

// Rents `offer` for the user: true only when the number was claimed. `screen` is the calling
// page's model (its parent is the page the toasts show over); once it is gone the flow ends
// with false and says nothing.
QCoro::Task<bool> runCallClaim(core::ProviderContainer &container, CallPlatform platform, QPointer<QObject> screen,
                               QString country, NumberOffer offer, NumberType type);

}  // namespace ostrel::call
