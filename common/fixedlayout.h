// Helpers for windows whose controls sit at fixed places given in twips:
// no layout moves them when the window is resized.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Names the widget and puts it at its place (in pixels, see twips.h).
template <typename Widget>
Widget* Place(Widget* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// A label that wraps its caption at word boundaries, top-left aligned, on an
// opaque background in the window's face colour.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry);

// A button that only a click or Space presses: it is no default button, so
// Enter never presses it, not even when it has the focus.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry);

// A picture box: the picture at its natural size from the box's top-left
// corner, on the background colour where the picture does not reach. Like
// any picture box it takes the focus in its turn; a screen reader announces
// it by the name.
QLabel* MakePictureBox(QWidget* parent, const char* name, QRect geometry, const QString& picture,
                       const QColor& background, const QString& accessibleName);

// Fills the widget's background with the colour.
void SetBackground(QWidget* widget, const QColor& colour);

void SetTextColour(QWidget* widget, const QColor& colour);
