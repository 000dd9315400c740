// The toolbar along the top of the client area.
#pragma once

// The toolbar's own id; a WM_COMMAND carrying it is not a button.
constexpr int TOOLBAR_ID = 999;
