// View Index: the numbered listing of the current index.
#pragma once

// The unchanged current index as numbered lines. Runs inside runGuarded;
// commandName is "View" when it starts.
void viewIndexListing();
