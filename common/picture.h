#pragma once

#include <QPixmap>
#include <QString>

// One of the program's own pictures, compiled in as a resource, read in the
// format the caller names ("png", "jpeg"). Left to guess, Qt asks every
// image plug-in whether it reads the file, and so loads them all (Qt SVG
// with them) on the way to the first window.
QPixmap ProgramPicture(const QString& resourcePath, const char* format);
