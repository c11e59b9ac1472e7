// Helpers for windows whose controls sit at fixed places given in twips:
// no layout moves them when the window is resized. Every kind of control
// the windows hold is made here, one factory to a kind.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class CrLfTextEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Names the widget and puts it at its place (in pixels, see twips.h).
template <typename Widget>
Widget* Place(Widget* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// Gives a top-level window its client area of that size, centred on the
// screen it opens on.
void CentreOnScreen(QWidget* window, QSize clientSize);

// A label that wraps its caption at word boundaries, top-left aligned, on an
// opaque background in the window's face colour. A label is drawn on the
// window itself, while picture boxes, text boxes, buttons and frames are
// windows of their own: wherever it overlaps one of them, the label lies
// underneath, whichever of the two was made first. Among themselves, labels
// lie in the order they were made, the last on top.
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

// A single-line text box with no length limit.
QLineEdit* MakeLineEdit(QWidget* parent, const char* name, const QString& text, QRect geometry);

// A multi-line text box that wraps at word boundaries, without scroll bars.
// Tab moves the focus on instead of typing a tab character.
CrLfTextEdit* MakeWrappingBox(QWidget* parent, const char* name, QRect geometry);

// An editable drop-down whose initial text is real text of the field. Typed
// text is never added to the list nor completed from it.
QComboBox* MakeComboBox(QWidget* parent, const char* name, const QStringList& entries, const QString& initialText,
                        QRect geometry);

// A check box, its box to the left of the caption.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption, QRect geometry);

// A frame with its caption on the top edge of its outline: the outline runs
// through the middle of the caption's line, and the caption's background
// breaks it. The outline lies wholly inside the frame's place.
QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, QRect geometry);

// An option button in a frame; the frame's option buttons form one group, in
// which selecting one deselects the others. Tab comes into the group on its
// selected option, however it was selected: by a click, the arrow keys or
// the program.
QRadioButton* MakeOptionButton(QGroupBox* frame, const char* name, const QString& caption, QRect geometry);

// Fills the widget's background with the colour.
void SetBackground(QWidget* widget, const QColor& colour);

void SetTextColour(QWidget* widget, const QColor& colour);
