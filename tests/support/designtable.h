// Test support: checks a window's controls, one row of its layout table at a
// time, against what the user sees: the control's kind, place and size in
// twips, caption or initial text, picture, font, colours and state at start;
// and checks pixels of a grabbed window.
#pragma once

#include <QColor>
#include <QMetaType>
#include <QRect>
#include <QSize>
#include <QString>

class QFont;
class QImage;
class QWidget;

// A font as the windows were designed with it.
struct DesignedFont {
    QString Face = QStringLiteral("MS Sans Serif");
    qreal Points = 8.25;
    bool Bold = false;
    bool Italic = false;
};

// One control of a window's layout table. An invalid colour stands for the
// toolkit's standard colour of its role. A control that shows a picture
// gives the picture's size instead of a caption.
struct DesignedControl {
    const char* Name = "";
    const char* Kind = ""; // the Qt class the control is, or derives from
    QRect Place{};         // left, top, width, height in twips, in the client area or the frame
    QString Caption{};     // caption or initial text
    DesignedFont Font{};
    QColor Text{};       // text colour
    QColor Background{}; // an opaque background in this colour
    bool Enabled = true;
    bool Ticked = false;             // check boxes and option buttons
    bool Centred = false;            // text centred in the box
    QSize Picture{};                 // pictures: the size they are shown at
    const char* Container = nullptr; // the frame the control lies in, if not the client area
};
Q_DECLARE_METATYPE(DesignedControl)

// Compares a font with the font the layout names. It is drawn in the face
// that stands in for the designed one, and only the sans face is narrowed,
// to the width of the face it stands in for.
void VerifyDesignedFont(const QFont& font, const DesignedFont& designed);

// Compares the control of the shown window's client area with its row of the
// layout table.
void VerifyDesignedControl(const QWidget* client, const DesignedControl& row);

// The pixels of the rectangle that do not have the colour, the first few of
// them described for a failure message; empty when every pixel has it.
QString PixelsNotInColour(const QImage& image, QRect pixels, const QColor& colour);

// Whether the control shows in the window as it draws itself, with no other
// control lying over any part of it.
bool ShowsUncovered(QWidget* window, QWidget* control);
