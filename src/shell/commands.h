// The small commands the dispatcher runs itself, and the checks in front of
// the commands that work on entries.
#pragma once

#include <string_view>

// The common check: true, after the no-data report, when the current index
// is empty.
bool currentIndexEmpty();
// The choice a menu id names (firstId is choice 1, then on for count ids),
// or the one the user picks from the list when the code is not one of them.
int choiceFor(int firstId, int count, std::string_view choices);

void cmdSize();
void cmdKlear();
void cmdBubble();
void cmdToggleKind();
void cmdUrlSite();
void cmdEmailAddress();
void cmdInput();
void cmdModify();
void cmdFind();
void cmdSort();
void cmdDos();
void cmdView();
void cmdPrint();
void cmdUtilities();
