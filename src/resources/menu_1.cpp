/*
 * Describes the whole menu bar as one flat constant table and exports it with its row count. The
 * tree lies only in the order and level of the rows, so moving a row can hang it under another
 * popup. Choices of one command take consecutive ids from a base in the header: the third Find row
 * is FIND_MENU_IDS + 2 = 242. The same ids select the help texts in the string table, so a changed
 * id must change there too.
 */
#include "resources/menu_1.h"

namespace {

// Level 0 rows are the bar's popups; a row belongs to the nearest shallower
// popup above it. Rows with no text and id 0 are separators. Items 10 and 11
// both start checked here; start-up removes the mark of 11.
constexpr MenuTemplateItem MENU_1_ITEMS[] = {
    {0, "&File", 0, MF_POPUP},
    {1, "<&R>ead", 1, 0},
    {1, "<&W>rite", 2, 0},
    {1, "<&V>iew", 0, MF_POPUP},
    {2, "Inde&X", VIEW_MENU_IDS, 0},
    {2, "&Item", VIEW_MENU_IDS + 1, 0},
    {1, "<&P>rint", 0, MF_POPUP},
    {2, "Inde&X", PRINT_MENU_IDS, 0},
    {2, "&Item", PRINT_MENU_IDS + 1, 0},
    {1, "Si<&Z>e", 5, 0},
    {1, "<&K>lear", 6, 0},
    {1, "", 0, 0},
    {1, "<&B>ubble On", 7, MF_CHECKED},
    {1, "", 0, 0},
    {1, "<&Q>uit", 8, 0},

    {0, "&Data", 0, MF_POPUP},
    {1, "<&U>rl Site", 10, MF_CHECKED},
    {1, "<&E>mail Address", 11, MF_CHECKED},
    {1, "", 0, 0},
    {1, "<&I>nput", 12, 0},
    {1, "<&M>odify", 0, MF_POPUP},
    {2, "&Name", MODIFY_MENU_IDS, 0},
    {2, "&Address", MODIFY_MENU_IDS + 1, 0},
    {1, "<&F>ind", 0, MF_POPUP},
    {2, "&Name", FIND_MENU_IDS, 0},
    {2, "&Address", FIND_MENU_IDS + 1, 0},
    {2, "&What?", FIND_MENU_IDS + 2, 0},
    {1, "<&S>ort", 0, MF_POPUP},
    {2, "&Name", SORT_MENU_IDS, 0},
    {2, "&Address", SORT_MENU_IDS + 1, 0},
    {1, "", 0, 0},
    {1, "&To Clipboard", 13, 0},
    {1, "&From Clipboard", 14, 0},

    {0, "<&U>tilities", 0, MF_POPUP},
    {1, "&Freee Space", UTILITY_MENU_IDS, 0},
    {1, "&Copy File(s)", UTILITY_MENU_IDS + 1, 0},
    {1, "&Kill File(s)", UTILITY_MENU_IDS + 2, 0},
    {1, "Re&Name File", UTILITY_MENU_IDS + 3, 0},
    {1, "&Make Folder", UTILITY_MENU_IDS + 4, 0},
    {1, "&Directory [Change]", UTILITY_MENU_IDS + 5, 0},

    {0, "&Help", 0, MF_POPUP | MF_HELP},
    {1, "<&C>ontents", 30, 0},
    {1, "<&H>elp on Help", 31, 0},
    {1, "", 0, 0},
    {1, "<&A>bout", 32, 0},
    {1, "<&D>OS", 33, 0},
    {1, "<&L>oad ASCII", 34, 0},
    {1, "", 0, 0},
    {1, "<&Q>uit", 8, 0},
};

}  // namespace

// The count follows the array, so a new row needs no other edit. The header's extern declaration
// gives this const object external linkage.
const MenuTemplate MENU_1 = {MENU_1_ITEMS,
                             static_cast<int>(sizeof MENU_1_ITEMS / sizeof MENU_1_ITEMS[0])};
