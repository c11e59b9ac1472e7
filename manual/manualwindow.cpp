#include "manual/manualwindow.h"

void ShowManualWindow()
{
    // The manual window is not built yet; until then the menu item does nothing.
}
