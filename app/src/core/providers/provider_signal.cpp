/*
 * Destruction drops the stored subscriptions, and each one unsubscribes as it goes.
 */
#include "core/providers/provider_signal.h"

namespace ostrel::core {

ProviderSignal::ProviderSignal(QObject *parent) : QObject(parent) {}

ProviderSignal::~ProviderSignal() = default;

}  // namespace ostrel::core
