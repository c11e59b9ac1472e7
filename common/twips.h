// The windows are laid out in twips (1440 to the inch). Qt works in logical
// pixels of 96 to the inch, so one pixel is 15 twips; Qt's own scaling takes
// care of denser screens.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

constexpr int TwipsPerPixel = 15;

constexpr int Twips(int value)
{
    return (value + (value >= 0 ? TwipsPerPixel / 2 : -TwipsPerPixel / 2)) / TwipsPerPixel;
}

constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

constexpr QSize TwipsSize(int width, int height)
{
    return QSize(Twips(width), Twips(height));
}

constexpr QPoint TwipsPoint(int x, int y)
{
    return QPoint(Twips(x), Twips(y));
}
