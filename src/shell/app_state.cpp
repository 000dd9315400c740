// The one program state of the run.
#include "shell/app_state.h"

AppState app;
