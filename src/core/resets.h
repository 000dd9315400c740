// Every module that keeps state across a run registers how to reset it, so
// that each run (the program's, or a test's) starts from the same state.
#pragma once

using ResetFunction = void (*)();

// Adds reset to the registry; returns true so that a module can register
// from the initialiser of a namespace-scope constant.
bool registerReset(ResetFunction reset);
// Runs every registered reset, in registration order.
void resetAllState();
