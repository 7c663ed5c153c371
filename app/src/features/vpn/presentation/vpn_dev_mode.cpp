#include "features/vpn/presentation/vpn_dev_mode.h"

namespace ostrel::vpn {

const core::StateProvider<bool> devModeProvider{"devModeProvider", [](core::Ref &) { return false; }};

}  // namespace ostrel::vpn
