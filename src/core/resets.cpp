// The one registry of module resets.
#include "core/resets.h"

#include <vector>

namespace {

std::vector<ResetFunction>& registry() {
  static std::vector<ResetFunction> resets;
  return resets;
}

}  // namespace

bool registerReset(ResetFunction reset) {
  registry().push_back(reset);
  return true;
}

void resetAllState() {
  for (ResetFunction reset : registry()) reset();
}
