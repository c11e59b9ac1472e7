// Test support: checks a window's controls, one row of its design table at a
// time, against what the user sees: the control's kind, place and size in
// twips, caption or initial text, picture, font, colours and state at start;
// and checks pixels of a grabbed window.
#pragma once

#include "common/crlftextedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

// A font as the windows were designed with it.
struct DesignedFont {
    QString face = QStringLiteral("MS Sans Serif");
    qreal points = 8.25;
    bool bold = false;
    bool italic = false;
};

// One control of a window's design table. An invalid colour stands for the
// toolkit's standard colour of its role. A control that shows a picture
// gives the picture's size instead of a caption.
struct DesignedControl {
    const char* name = "";
    const char* kind = "";    // the Qt class the control is, or derives from
    QRect twips{};            // left, top, width, height, in the client area or the frame
    QString caption{};        // caption or initial text
    DesignedFont font{};
    QColor text{};            // text colour
    QColor background{};      // an opaque background in this colour
    bool enabled = true;
    bool ticked = false;      // check boxes and option buttons
    bool centred = false;     // text centred in the box
    QSize picture{};          // pictures: the size they are shown at
    const char* container = nullptr; // the frame the control lies in, if not the client area
};
Q_DECLARE_METATYPE(DesignedControl)

// The installed face that stands in for each of the faces the windows were
// designed with, as the program maps them.
inline QString MappedFace(const QString& designedFace)
{
    return designedFace == QLatin1String("MS Sans Serif") ? QStringLiteral("Liberation Sans")
                                                          : QStringLiteral("Liberation Serif");
}

// Compares a font with the font the design names. It is drawn in the face
// that stands in for the designed one, and only the sans face is narrowed,
// to the width of the face it stands in for.
inline void VerifyDesignedFont(const QFont& font, const DesignedFont& designed)
{
    QCOMPARE(font.family(), designed.face);
    QCOMPARE(QFontInfo(font).family(), MappedFace(designed.face));
    QCOMPARE(font.pointSizeF(), designed.points);
    QCOMPARE(font.bold(), designed.bold);
    QCOMPARE(font.italic(), designed.italic);
    QCOMPARE(font.stretch(), designed.face == QLatin1String("MS Sans Serif") ? 95 : 100);
}

// The text that a control shows: its caption, its text, or the text in its
// field.
inline QString ShownText(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* box = qobject_cast<const CrLfTextEdit*>(control))
        return box->crlfText();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* frame = qobject_cast<const QGroupBox*>(control))
        return frame->title();
    return QStringLiteral("<no text of its own>");
}

// Compares the control of the shown window's client area with its row of the
// design table.
inline void VerifyDesignedControl(const QWidget* client, const DesignedControl& row)
{
    const QString name = QLatin1String(row.name);
    auto* control = client->findChild<QWidget*>(name);
    QVERIFY2(control, row.name);
    QVERIFY2(control->inherits(row.kind), control->metaObject()->className());
    const QString container = row.container ? QLatin1String(row.container) : client->objectName();
    QCOMPARE(control->parentWidget()->objectName(), container);
    QVERIFY(control->isVisible());

    // Place and size, from the control's pixels at 15 twips each.
    const QRect pixels = control->geometry();
    QCOMPARE(QRect(pixels.x() * 15, pixels.y() * 15, pixels.width() * 15, pixels.height() * 15), row.twips);

    if (row.picture.isValid()) {
        auto* picture = qobject_cast<const QLabel*>(control);
        QVERIFY(picture);
        QCOMPARE(picture->pixmap().deviceIndependentSize().toSize(), row.picture);
        QCOMPARE(picture->alignment(), Qt::AlignLeft | Qt::AlignTop); // at its top-left corner, unscaled
        QVERIFY(!picture->hasScaledContents());
    } else {
        QCOMPARE(ShownText(control), row.caption);
    }
    if (auto* label = qobject_cast<const QLabel*>(control))
        QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), row.centred);

    VerifyDesignedFont(control->font(), row.font);
    if (QTest::currentTestFailed())
        return;

    // Colours as drawn: the palette roles the control paints its text and
    // background with, in the state it is in (greyed when disabled).
    const QPalette::ColorGroup group = control->isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QPalette standard = QApplication::palette(control);
    const QPalette::ColorRole textRole = control->foregroundRole();
    QCOMPARE(control->palette().color(group, textRole),
             row.text.isValid() ? row.text : standard.color(group, textRole));
    const QPalette::ColorRole backgroundRole = control->backgroundRole();
    if (row.background.isValid()) {
        QVERIFY2(control->autoFillBackground(), "the background is not opaque");
        QCOMPARE(control->palette().color(group, backgroundRole), row.background);
    } else {
        QCOMPARE(control->palette().color(group, backgroundRole), standard.color(group, backgroundRole));
    }

    // State at start.
    QCOMPARE(control->isEnabled(), row.enabled);
    if (auto* button = qobject_cast<const QAbstractButton*>(control); button && button->isCheckable())
        QCOMPARE(button->isChecked(), row.ticked);
    else
        QVERIFY2(!row.ticked, "only check boxes and option buttons are ticked");
}

// The pixels of the rectangle that do not have the colour, the first few of
// them described for a failure message; empty when every pixel has it.
inline QString PixelsNotInColour(const QImage& image, QRect pixels, const QColor& colour)
{
    QStringList wrong;
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor found = image.pixelColor(x, y);
            if (found == colour)
                continue;
            if (++count <= 5)
                wrong << QStringLiteral("(%1,%2) is %3").arg(x).arg(y).arg(found.name());
        }
    }
    if (count == 0)
        return QString();
    return QStringLiteral("%1 of %2 pixels are not %3: %4")
        .arg(count)
        .arg(pixels.width() * pixels.height())
        .arg(colour.name(), wrong.join(QStringLiteral(", ")));
}

// Whether the control shows in the window as it draws itself, with no other
// control lying over any part of it.
inline bool ShowsUncovered(QWidget* window, QWidget* control)
{
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    const QImage inWindow = window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
    return inWindow == control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
