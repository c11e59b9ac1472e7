#include "common/fixedlayout.h"

#include "common/picture.h"

#include <QLabel>
#include <QPushButton>

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* label = Place(new QLabel(caption, parent), name, geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* button = Place(new QPushButton(caption, parent), name, geometry);
    button->setAutoDefault(false);
    return button;
}

QLabel* MakePictureBox(QWidget* parent, const char* name, QRect geometry, const QString& picture,
                       const QColor& background, const QString& accessibleName)
{
    auto* box = Place(new QLabel(parent), name, geometry);
    box->setPixmap(NaturalSizePicture(picture));
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetBackground(box, background);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setAccessibleName(accessibleName);
    return box;
}

void SetBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}
