// Guarded file operations: a failure anywhere inside one stops it, the error
// box reports it and the command goes on normally.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "core/result.h"

// Runs op; a failure inside it (orFail, failGuarded, or exhausted memory)
// stops it and reportFileError shows the box.
void runGuarded(const std::function<void()>& op);
// Stops the guarded operation running: the box shows error's number and text.
[[noreturn]] void failGuarded(const Error& error);
// The value of result; its error stops the guarded operation.
template <class T>
T orFail(Result<T> result) {
  if (!result) failGuarded(result.error());
  return std::move(result).value();
}
void reportFileError(int number, const std::string& description);
