#pragma once

// Opens the manual window, or brings it forward unchanged when it is open.
void ShowManualWindow();
