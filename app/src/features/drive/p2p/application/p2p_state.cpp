/*
 * Tells whether a file is on its way to some device now; waiting and finished files do not count.
 */
#include "features/drive/p2p/application/p2p_state.h"

namespace ostrel::drive {

bool P2pState::busy() const
{
    for (const P2pDeviceView &device : devices) {
        for (const OutgoingFile &file : device.outgoing) {
            if (file.state == TransferState::transferring)
                return true;
        }
    }
    return false;
}

}  // namespace ostrel::drive
