// Whether the program that holds the clipboard answers at all. Included only
// inside src/platform/.
#pragma once

namespace platform::detail {

enum class OwnerAnswer {
  Answered,  // it answered, or the clipboard is our own
  NoOwner,   // nothing holds the clipboard
  Silent,    // no answer within the wait
  Unknown,   // no X display to ask: the toolkit reads the clipboard alone
};
// Asks for the owner's formats and waits at most waitMs for the answer.
OwnerAnswer askClipboardOwner(int waitMs);

}  // namespace platform::detail
