// Moving addresses through the desktop's clipboard: one entry's Address
// out, any text in for the next entry dialog.
#pragma once

// To Clipboard: asks for an item number and puts its trimmed Address on
// the clipboard.
void copyAddressToClipboard();
// From Clipboard: keeps the clipboard's text in pendingAddress and says
// whether it looks like a URL.
void takeTextFromClipboard();
