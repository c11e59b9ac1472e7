#include "about/aboutwindow.h"

#include "generator/generatorwindow.h"

void ShowAboutWindow()
{
    // Until the About window is built, the program starts with the
    // generator window.
    ShowGeneratorWindow();
}
