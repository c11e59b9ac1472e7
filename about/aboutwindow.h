#pragma once

// Opens the About window, or brings it to the front when it is open.
void ShowAboutWindow();
