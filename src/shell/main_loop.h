// The main loop and the command table.
#pragma once

[[noreturn]] void mainLoop();
void dispatchCommand(int code);
