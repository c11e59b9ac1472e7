// The straight line: which pixels of its window it draws, whichever end it
// is given first.
#include "common/straightline.h"

#include <QImage>
#include <QtTest>

namespace {

const QColor LineColour(255, 0, 0);

// The pixels of the window's picture that the line painted, as the rectangle they fill
// (a null rectangle when it painted none).
QRect PaintedPixels(const QImage& image)
{
    QRect painted;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == LineColour)
                painted |= QRect(x, y, 1, 1);
    return painted;
}

// How many pixels of the picture's rectangle hold the line's colour.
int CountPainted(const QImage& image, QRect area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == LineColour ? 1 : 0;
    return count;
}

} // namespace

class StraightLineTest : public QObject {
    Q_OBJECT

private slots:
    void drawsEveryPixelFromEndToEnd_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<QRect>("pixels");

        // Both ends included. A wide pen spreads below or to the right.
        const QRect across(2, 3, 9, 1); // x 2 to 10 on row 3
        const QRect down(4, 2, 1, 9);   // y 2 to 10 in column 4
        QTest::newRow("left to right") << QPoint(2, 3) << QPoint(10, 3) << 1 << across;
        QTest::newRow("right to left") << QPoint(10, 3) << QPoint(2, 3) << 1 << across;
        QTest::newRow("top to bottom") << QPoint(4, 2) << QPoint(4, 10) << 1 << down;
        QTest::newRow("bottom to top") << QPoint(4, 10) << QPoint(4, 2) << 1 << down;
        QTest::newRow("2 wide, left to right") << QPoint(2, 3) << QPoint(10, 3) << 2 << QRect(2, 3, 9, 2);
        QTest::newRow("2 wide, right to left") << QPoint(10, 3) << QPoint(2, 3) << 2 << QRect(2, 3, 9, 2);
        QTest::newRow("2 wide, bottom to top") << QPoint(4, 10) << QPoint(4, 2) << 2 << QRect(4, 2, 2, 9);
        QTest::newRow("one pixel long") << QPoint(4, 3) << QPoint(4, 3) << 1 << QRect(4, 3, 1, 1);
    }

    void drawsEveryPixelFromEndToEnd()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, penWidth);
        QFETCH(QRect, pixels);

        QWidget window;
        window.resize(20, 20);
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::white));
        StraightLine line(&window, from, to, penWidth, LineColour);

        // The painted pixels fill exactly the expected rectangle, all of it.
        const QImage image = window.grab().toImage();
        QCOMPARE(PaintedPixels(image), pixels);
        QCOMPARE(CountPainted(image, pixels), pixels.width() * pixels.height());
    }
};

QTEST_MAIN(StraightLineTest)
#include "straightline_test.moc"
