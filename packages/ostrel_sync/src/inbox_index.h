#pragma once

#include "inbox.h"

#include <QByteArray>

#include <optional>

namespace ostrel::sync {

// inbox.json's text form and back, on Qt Core alone (the fuzzer reads it too); readInboxIndex
// gives none for anything but the exact shape.
QByteArray writeInboxIndex(const QList<InboxItem> &items);
std::optional<QList<InboxItem>> readInboxIndex(const QByteArray &bytes);

}  // namespace ostrel::sync
