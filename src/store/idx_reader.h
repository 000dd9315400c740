// Reading an IDX file into the index whose file name it carries, with the
// meter, cues and the result in the message line.
#pragma once

#include <cstdint>
#include <string>

// Reads store.currentFileName; runs inside runGuarded.
void readIndexFile();
// The reading meter at its place below the menu, with its text.
void showMeter(std::int16_t percent, const std::string& text);
