// The program's three windows as the others see them: their names and their
// show operations. A window reaches another only through this header, never
// through the other window's own header.
//
// How the windows hand over: the generator window opens the About and manual
// windows through their show operations; those two go back by closing
// themselves and showing the generator window in one step,
// CloseAndShowGenerator, so that the program does not end in between.
#pragma once

#include <QLatin1String>

class QWidget;

// The windows' object names.
inline constexpr QLatin1String GeneratorWindowName("frmMetaAdvancedNew");
inline constexpr QLatin1String AboutWindowName("frmAbout");
inline constexpr QLatin1String ManualWindowName("frmHelpMeta");

// Each opens its window, or brings it to the front unchanged when it is
// open; there is never a second one. Each is defined beside its window.
void ShowGeneratorWindow();
void ShowAboutWindow();
void ShowManualWindow();

// Closes the window, then shows the generator window. For a moment no window
// is open; the event loop is held meanwhile, so the program does not end.
void CloseAndShowGenerator(QWidget* window);
