/*
 * Checks controls and fonts against layout rows with Qt Test's macros, and compares pixels of
 * grabbed images. VerifyDesignedControl finds a control by name, then goes through its kind,
 * frame, place, content, font, colours and state, and hands the font to VerifyDesignedFont. A
 * failing check returns from the function it stands in and no further, so callers must look at
 * QTest::currentTestFailed() before going on. The two pixel helpers check nothing themselves: they
 * return a description or a yes or no for the caller to test.
 */
#include "support/designtable.h"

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

namespace {

// The installed face that stands in for each of the faces the windows were
// designed with, as the program maps them.
QString MappedFace(const QString& designedFace)
{
    // Any name other than the sans one falls to the serif face, so a further designed face needs a
    // case of its own here.
    return designedFace == QLatin1String("MS Sans Serif") ? QStringLiteral("Liberation Sans")
                                                          : QStringLiteral("Liberation Serif");
}

// The text that a control shows: its caption, its text, or the text in its
// field.
QString ShownText(const QWidget* control)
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
    // A marker rather than an empty string, so that a row with an empty caption does not match a
    // kind of control this function cannot read.
    return QStringLiteral("<no text of its own>");
}

} // namespace

void VerifyDesignedFont(const QFont& font, const DesignedFont& designed)
{
    // family() gives the name that was asked for, QFontInfo the face that was really found. Both
    // are compared, since a missing font would be replaced silently and the first check would
    // still pass.
    QCOMPARE(font.family(), designed.Face);
    QCOMPARE(QFontInfo(font).family(), MappedFace(designed.Face));
    QCOMPARE(font.pointSizeF(), designed.Points);
    QCOMPARE(font.bold(), designed.Bold);
    QCOMPARE(font.italic(), designed.Italic);
    QCOMPARE(font.stretch(), designed.Face == QLatin1String("MS Sans Serif") ? 95 : 100);
}

void VerifyDesignedControl(const QWidget* client, const DesignedControl& row)
{
    const QString name = QLatin1String(row.Name);
    // The search goes down through nested widgets, so a control inside a frame is found as well.
    // That is why its parent is compared separately below.
    auto* control = client->findChild<QWidget*>(name);
    QVERIFY2(control, row.Name);
    QVERIFY2(control->inherits(row.Kind), control->metaObject()->className());
    const QString container = row.Container ? QLatin1String(row.Container) : client->objectName();
    QCOMPARE(control->parentWidget()->objectName(), container);
    QVERIFY(control->isVisible());

    // Place and size, from the control's pixels at 15 twips each.
    const QRect pixels = control->geometry();
    // geometry() counts from the parent's corner, as the row does, so the container has to be
    // right first. A control at 8, 16 pixels and 80 by 20 in size gives 120, 240, 1200, 300 twips.
    QCOMPARE(QRect(pixels.x() * 15, pixels.y() * 15, pixels.width() * 15, pixels.height() * 15), row.Place);

    // A default QSize is -1 by -1 and therefore invalid, so rows that name no picture go on to the
    // caption.
    if (row.Picture.isValid()) {
        auto* picture = qobject_cast<const QLabel*>(control);
        QVERIFY(picture);
        // The size is taken after dividing by the pixmap's pixel ratio: 64 pixels at a ratio of 2
        // count as 32.
        QCOMPARE(picture->pixmap().deviceIndependentSize().toSize(), row.Picture);
        QCOMPARE(picture->alignment(), Qt::AlignLeft | Qt::AlignTop); // at its top-left corner, unscaled
        QVERIFY(!picture->hasScaledContents());
    } else {
        QCOMPARE(ShownText(control), row.Caption);
    }
    if (auto* label = qobject_cast<const QLabel*>(control))
        QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), row.Centred);

    VerifyDesignedFont(control->font(), row.Font);
    // A failure in the font helper has ended that helper alone; without this the checks would run
    // on after it.
    if (QTest::currentTestFailed())
        return;

    // Colours as drawn: the palette roles the control paints its text and
    // background with, in the state it is in (greyed when disabled).
    const QPalette::ColorGroup group = control->isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The standard palette for this class of widget, which stands in wherever the row leaves a
    // colour invalid.
    const QPalette standard = QApplication::palette(control);
    const QPalette::ColorRole textRole = control->foregroundRole();
    QCOMPARE(control->palette().color(group, textRole),
             row.Text.isValid() ? row.Text : standard.color(group, textRole));
    const QPalette::ColorRole backgroundRole = control->backgroundRole();
    if (row.Background.isValid()) {
        // Without this flag Qt does not fill the widget with its background before painting, and
        // the palette could hold the right colour while the user sees what lies behind.
        QVERIFY2(control->autoFillBackground(), "the background is not opaque");
        QCOMPARE(control->palette().color(group, backgroundRole), row.Background);
    } else {
        QCOMPARE(control->palette().color(group, backgroundRole), standard.color(group, backgroundRole));
    }

    // State at start.
    QCOMPARE(control->isEnabled(), row.Enabled);
    // Push buttons are buttons too but cannot be checked, so they take the other branch, where a
    // ticked row is an error in the table.
    if (auto* button = qobject_cast<const QAbstractButton*>(control); button && button->isCheckable())
        QCOMPARE(button->isChecked(), row.Ticked);
    else
        QVERIFY2(!row.Ticked, "only check boxes and option buttons are ticked");
}

QString PixelsNotInColour(const QImage& image, QRect pixels, const QColor& colour)
{
    QStringList wrong;
    int count = 0;
    // QRect's bottom and right are the last row and column inside it, hence the "<=". An empty
    // rectangle runs no loop and yields an empty string.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor found = image.pixelColor(x, y);
            if (found == colour)
                continue;
            // The count goes on past five while the descriptions stop: with 7 wrong pixels in a 10
            // by 4 area the message says "7 of 40" and describes five.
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

bool ShowsUncovered(QWidget* window, QWidget* control)
{
    // The control may lie several frames deep, so its corner is mapped to the window's coordinates
    // before that part is grabbed.
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    // Both images are brought to one format without transparency, so that they differ by what is
    // drawn and not by how it is stored.
    const QImage inWindow = window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
    return inWindow == control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
