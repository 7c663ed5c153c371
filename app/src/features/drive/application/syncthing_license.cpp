/*
 * Gives the licence registry a callback that returns a single entry, pairing the sync engine's
 * package name with its licence text.
 */
#include "features/drive/application/syncthing_license.h"

#include "licenses.h"
#include "ui/ostrel/primitives/ostrel_licenses.h"

namespace ostrel::drive {

void registerSyncthingLicense()
{
    ui::LicenseRegistry::addLicense([] {
        const sync::SyncthingLicense licence = sync::syncthingLicense();
        return std::vector<ui::LicenseEntry>{{{licence.package}, {licence.text}}};
    });
}

}  // namespace ostrel::drive
