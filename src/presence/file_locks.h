#pragma once
// The announcement files lock their bytes as the tables do (platform/byte_locks.h), so
// that a lock says which open file holds it, across machines too.
#include "platform/byte_locks.h"

namespace zatrax::presence {

using platform::heldByOther;
using platform::lockBytes;

}  // namespace zatrax::presence
