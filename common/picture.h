// The pictures of the build (banner, emblem and window icon) on screens of
// any density.
#pragma once

#include <QPixmap>
#include <QString>

// A picture of the build, read in the format its name ends with (".png",
// ".jpg"). Left to guess, Qt offers the file to every image plug-in first,
// which loads them all (Qt SVG with them) on the way to the first window.
QPixmap BuildPicture(const QString& path);

// A picture of the build, to be drawn at its natural size: one picture
// pixel to the logical pixel. On a screen with more device pixels than
// logical ones, the picture's double-size variant beside it (name@2x.ext)
// fills the same logical size with twice the detail, so the picture stays
// sharp instead of being stretched.
QPixmap NaturalSizePicture(const QString& path);
