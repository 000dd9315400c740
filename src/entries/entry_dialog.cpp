// The entry dialog of Input and Modify.
#include "entries/entry_dialog.h"

#include "core/resets.h"

std::string pendingAddress;

namespace {

const bool pendingResetRegistered = registerReset([] { pendingAddress.clear(); });

}  // namespace
