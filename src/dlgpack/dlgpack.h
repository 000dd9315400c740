// The exports of the dialog and utility library that the program calls.
// Texts are UTF-8; the modal dialogs return when they are closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

// Modes of FILESELECT.
constexpr std::int16_t FILESELECT_OPEN = 1;
constexpr std::int16_t FILESELECT_SAVE = 2;

// Kinds of the chosen entry, in the low byte of FILESELECT's result.
constexpr std::int32_t FILE_KIND_ORDINARY = 0;
constexpr std::int32_t FILE_KIND_READ_ONLY = 1;  // no write permission bit, or a read-only volume
constexpr std::int32_t FILE_KIND_HIDDEN = 2;     // a name that starts with "."
constexpr std::int32_t FILE_KIND_SYSTEM = 3;     // a device, pipe or socket: not a regular file
constexpr std::int32_t FILE_KIND_DISK = 4;       // a volume's mount point
constexpr std::int32_t FILE_KIND_DIRECTORY = 5;

// The file selector, a modal file dialog titled title that opens in folder
// (the current folder when empty) with name in its name field, listing the
// entries that match pattern ("*": all). The user may change folder and
// volume, and type a bare name or a whole path; a name ending in "/" (or
// "." or "..") opens that folder, any other name, a folder's too, is the
// choice. Return accepts; Esc and the close box cancel. On return folder is the
// chosen entry's folder, ending in "/", and name its bare name; an empty
// name means cancelled (folder is then unchanged). The low byte of the
// result is the entry's kind (FILE_KIND_...); a file that does not exist yet
// is ordinary. Save mode asks no overwrite question: the caller asks its own.
// windowWidth and clientTop place it.
std::int32_t FILESELECT(std::string& folder, std::string& name, std::string_view title,
                        std::string_view pattern, std::int32_t windowWidth, std::int32_t clientTop,
                        std::int16_t mode);

// The list viewer: a modal window at (x, y) of that size, screen pixels,
// showing the text file fileName in a fixed-pitch font, textColor on
// backColor. It opens a file of any size at once and reads only what it
// shows. lineCount is the caller's count, traced; the file decides what is
// shown. A file that cannot be opened gets a message box and nothing else.
void LIST(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
          COLORREF backColor, COLORREF textColor, std::string_view fileName,
          std::int32_t lineCount);

// The screen height a full-height list viewer leaves free below it.
constexpr std::int32_t VIEWER_BOTTOM_ROOM = 40;

// The string prompt: a modal dialog titled title with the hint line, the
// prompt and an edit field of at most maxLength characters that starts with
// buffer's text. Characters that Windows-1252 cannot hold, and control
// characters, are refused as they are typed. widthHint is the width in
// pixels the caller reckons for prompt and field; y the top edge on the
// screen; the dialog is centred on the main window. On return buffer holds
// the entered text, empty when cancelled; the result is the same text.
std::string INPUT_STRING(std::string_view title, std::string_view hint, std::string_view prompt,
                         std::string& buffer, std::int16_t maxLength, std::int32_t widthHint,
                         std::int32_t y);

// Draws or updates a progress bar in its own window at (x, y), screen
// coordinates: called with 0, then once per item, then 100, which closes it.
// Unchanged calls cost next to nothing; a percent outside 0..100 is clamped.
void METER(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
           COLORREF frameColor, COLORREF backColor, COLORREF barColor, std::int16_t percent,
           const char* text);

// Non-zero when text is a whole number from minimum to maximum (blanks around
// it and a leading "+" or "-" allowed); otherwise the library tells the user
// so itself and returns 0. nullptr counts as the empty text.
std::int16_t CHK_VALU(std::int32_t minimum, std::int32_t maximum, const char* text);

// The disk utilities. Each is a modal dialog that works in the folder it is
// given (the current folder when that is empty or gone), acts only on what
// the user picks there, follows no symbolic link in a picked name, and
// reports its own outcome and errors in boxes of its own.

// The free space of this machine's volumes: the mount points of real file
// systems (no kernel or pseudo file systems, no overlay layers below the
// root), each with its type, size and free bytes. buffer in: the title;
// drive in: the volume to preselect (a mount point, or any folder, whose
// volume is then preselected). When the user picks one: drive out is its
// mount point, buffer its free bytes in decimal, and the result its place
// in the list from 0. When none is picked: none is returned and both stay.
std::int16_t FREE(std::string& buffer, std::int32_t windowWidth, std::int32_t clientTop,
                  std::string& drive, std::int16_t none);

// Copies or moves the picked files of folder into a folder the user names,
// asking before a file there is replaced; a copy takes its name only once
// it is whole and flushed, a move within one volume is a rename.
void COPY(std::string_view folder, std::int32_t windowWidth, std::int32_t clientTop);
// Removes the picked files after a question naming them: into the desktop's
// trash where their volume has one (and says so), deleted otherwise.
void KILL(std::string_view folder, std::int32_t windowWidth, std::int32_t clientTop);
// Renames one picked file, never over an existing name.
void RENAME(std::string_view folder, std::int32_t windowWidth, std::int32_t clientTop);
// Creates a folder of the typed name.
void MAKE(std::string_view folder, std::int32_t windowWidth, std::int32_t clientTop);

// Browses folders from buffer's (a folder of any bytes) and hands back the
// picked one, as the bytes of its real path ending in "/"; buffer is
// unchanged when the user cancels. unused is the old call's -1.
void DIR(std::string& buffer, std::int32_t windowWidth, std::int32_t clientTop,
         std::int16_t unused);
