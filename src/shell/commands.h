// The small commands the dispatcher runs itself, and the checks in front of
// Input, Modify, Find and Sort.
#pragma once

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
