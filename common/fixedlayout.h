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

// A button that Enter does not press unless it has the focus.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry);

// Fills the widget's background with the colour.
void SetBackground(QWidget* widget, const QColor& colour);

void SetTextColour(QWidget* widget, const QColor& colour);
