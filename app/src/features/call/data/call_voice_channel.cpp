#include "features/call/data/call_voice_channel.h"

// The channel types are declared in the header; this file gives them their meta-objects.
