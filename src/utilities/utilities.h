// The Utilities menu: free space, copy, kill, rename, make folder and the
// change of the working folder, each handing its work to the library.
#pragma once

// Free Space: the picked volume's free bytes in the message line. The volume
// offered first is the one picked last time, the start folder's at first.
void freeSpace();
void copyFiles();
void killFiles();
void renameFile();
void makeFolder();
// The working folder, where the next file selector and utility open.
void changeDirectory();
