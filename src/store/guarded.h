// Guarded file operations: a failure anywhere inside one stops it, the error
// box reports it and the command goes on normally.
#pragma once

#include <functional>
#include <string>

// Runs op; a FileError (or exhausted memory) inside it stops it and
// reportFileError shows the box.
void runGuarded(const std::function<void()>& op);
void reportFileError(int number, const std::string& description);
