#pragma once

// The app-wide snapshot store and the read-cache hooks live with the offline area, so that
// the feature libraries reach them without the app library.
#include "features/offline/application/offline_snapshot_providers.h"
