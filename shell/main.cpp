/*
 * wxIMPLEMENT_APP makes CVelconApp the application object the toolkit creates at start-up.
 */
#include "shell/velcon_app.h"

wxIMPLEMENT_APP(shell::CVelconApp);
