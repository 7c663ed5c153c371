#pragma once

namespace ostrel::drive {

// Adds the synchronisation engine's notice and licence to the licences page; start-up calls it
// once, before the flag font's.
void registerSyncthingLicense();

}  // namespace ostrel::drive
