#include "about/startsysinfo.h"

void StartSysInfo()
{
    // The launcher is not built yet; until then the button does nothing.
}
