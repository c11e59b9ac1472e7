// The pictures of the build (banner and emblem) on screens of any density.
#pragma once

#include <QPixmap>
#include <QString>

// A picture of the build, to be drawn at its natural size: one picture
// pixel to the logical pixel. On a screen with more device pixels than
// logical ones, the picture's double-size variant beside it (name@2x.ext)
// fills the same logical size with twice the detail, so the picture stays
// sharp instead of being stretched.
QPixmap NaturalSizePicture(const QString& path);
