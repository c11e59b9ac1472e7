// Accessible names for fields, taken from the captions beside them.
#pragma once

#include <QString>

class QLabel;
class QWidget;

// A field takes the caption beside it as its accessible name, so that a
// screen reader says what the eye reads there. An editable combo box reaches
// assistive tools as three parts, the box, its text field and its drop-down
// list, and each part carries the name.
void NameAfterCaption(QWidget* field, const QString& caption);

// As NameAfterCaption with the label's text; the label also becomes the
// field's buddy, which tells assistive tools that the field is labelled by it.
void NameAfterLabel(QWidget* field, QLabel* label);
