// The windows on a dense screen. Run with QT_SCALE_FACTOR set (the test
// expects the ratio it names, 1 when unset): the windows keep their fixed
// sizes in logical pixels, so they grow in proportion; pictures and the
// window icon use one picture pixel per device pixel; every caption fits
// its box.
#include "common/application.h"
#include "common/programwindows.h"
#include "support/windows.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using ShowOperation = std::function<void()>;

qreal ExpectedRatio()
{
    bool ok = false;
    const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? ratio : 1.0;
}

QWidget* Show(const ShowOperation& show, QLatin1String name)
{
    show();
    QWidget* window = OpenWindow(name);
    return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

// Where a control draws its caption, and how the caption is laid out there.
struct CaptionBox {
    QString Text;
    QRect Box;
    int Flags = 0;
};

std::optional<CaptionBox> CaptionOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty())
            return std::nullopt;
        return CaptionBox{label->text(), label->contentsRect(),
                          int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0)};
    }
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button)
        return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    int flags = Qt::AlignCenter;
    if (qobject_cast<QCheckBox*>(button)) {
        contents = QStyle::SE_CheckBoxContents;
        flags = Qt::AlignLeft | Qt::AlignVCenter;
    } else if (qobject_cast<QRadioButton*>(button)) {
        contents = QStyle::SE_RadioButtonContents;
        flags = Qt::AlignLeft | Qt::AlignVCenter;
    }
    return CaptionBox{button->text(), button->style()->subElementRect(contents, &option, button),
                      flags | Qt::TextShowMnemonic};
}

// Compared pixel by pixel: QImage's == also weighs the colour space that a
// picture file may name, which drawing ignores.
int DifferingPixels(const QImage& shown, const QImage& expected)
{
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    return differing;
}

} // namespace

class HiDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SetUpApplication(*qApp);
        QCOMPARE(qApp->devicePixelRatio(), ExpectedRatio());
    }

    void cleanup() { CloseAllWindows(); }

    void windows_data()
    {
        QTest::addColumn<ShowOperation>("show");
        QTest::addColumn<QLatin1String>("window");
        QTest::newRow("generator window") << ShowOperation(ShowGeneratorWindow) << GeneratorWindowName;
        QTest::newRow("About window") << ShowOperation(ShowAboutWindow) << AboutWindowName;
        QTest::newRow("manual window") << ShowOperation(ShowManualWindow) << ManualWindowName;
    }

    // The window draws its fixed size in logical pixels onto ratio times
    // as many device pixels: the same window, finer.
    void windowsGrowInProportion_data() { windows_data(); }
    void windowsGrowInProportion()
    {
        QFETCH(ShowOperation, show);
        QFETCH(QLatin1String, window);
        QWidget* top = Show(show, window);
        QVERIFY(top);
        QWidget* client = top;
        if (auto* main = qobject_cast<QMainWindow*>(top))
            client = main->centralWidget();
        const QMap<QLatin1String, QSize> fixedSizes{
            {GeneratorWindowName, QSize(513, 531)}, // 7695 x 7965 twips at 15 twips a pixel
            {AboutWindowName, QSize(377, 269)},     // 5655 x 4035 twips
            {ManualWindowName, QSize(489, 451)},    // 7335 x 6765 twips
        };
        const QSize fixedSize = fixedSizes.value(window);
        QCOMPARE(client->size(), fixedSize);
        QCOMPARE(top->devicePixelRatio(), ExpectedRatio());
        QCOMPARE(client->grab().size(), fixedSize * ExpectedRatio());
    }

    // No caption runs out of its box: each line fits the width, and the
    // last line's letters (descenders aside) fit the height.
    void captionsFitTheirBoxes_data() { windows_data(); }
    void captionsFitTheirBoxes()
    {
        QFETCH(ShowOperation, show);
        QFETCH(QLatin1String, window);
        QWidget* top = Show(show, window);
        QVERIFY(top);
        QStringList clipped;
        for (QWidget* control : top->findChildren<QWidget*>()) {
            const std::optional<CaptionBox> caption = CaptionOf(control);
            if (!caption || !control->isVisible())
                continue;
            const QFontMetrics metrics = control->fontMetrics();
            const QRect needed = metrics.boundingRect(caption->Box, caption->Flags, caption->Text);
            if (needed.width() > caption->Box.width() || needed.height() - metrics.descent() > caption->Box.height())
                clipped << QStringLiteral("%1 needs %2x%3 in %4x%5")
                               .arg(control->objectName())
                               .arg(needed.width())
                               .arg(needed.height())
                               .arg(caption->Box.width())
                               .arg(caption->Box.height());
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }

    // Each picture box draws its picture unscaled, one picture pixel per
    // device pixel, over the picture's natural size in logical pixels.
    void picturesStaySharp_data()
    {
        QTest::addColumn<ShowOperation>("show");
        QTest::addColumn<QLatin1String>("window");
        QTest::addColumn<QSize>("naturalSize");
        QTest::newRow("banner, About window") << ShowOperation(ShowAboutWindow) << AboutWindowName << QSize(378, 79);
        QTest::newRow("banner, manual window") << ShowOperation(ShowManualWindow) << ManualWindowName << QSize(378, 79);
        QTest::newRow("emblem") << ShowOperation(ShowGeneratorWindow) << GeneratorWindowName << QSize(55, 63);
    }

    void picturesStaySharp()
    {
        QFETCH(ShowOperation, show);
        QFETCH(QLatin1String, window);
        QFETCH(QSize, naturalSize);
        QWidget* top = Show(show, window);
        QVERIFY(top);
        auto* box = Control<QLabel>(top, "Picture1");
        const QPixmap picture = box->pixmap();
        QCOMPARE(picture.deviceIndependentSize().toSize(), naturalSize);
        QCOMPARE(picture.devicePixelRatio(), ExpectedRatio());

        // What the box shows at its top left is the picture, pixel for pixel,
        // as far as the box reaches (a box may cut the picture off).
        const QRect visible(QPoint(0, 0), naturalSize.boundedTo(box->size()));
        const QImage shown = box->grab(visible).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = picture.toImage()
                                    .copy(QRect(QPoint(0, 0), visible.size() * ExpectedRatio()))
                                    .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), expected.size());
        QCOMPARE(DifferingPixels(shown, expected), 0);
    }

    // The window icon holds a picture of its own for each size, so that
    // none is scaled from another: 16 to 128 pixels, and 256 on a dense
    // screen. Asked for a size it lacks, the icon would scale a larger
    // picture down to that size, so each size is compared with its file.
    void windowIconStaysSharp()
    {
        QList<int> sizes{16, 24, 32, 48, 64, 128};
        if (ExpectedRatio() > 1.0)
            sizes.append(256);
        QList<QSize> expectedSizes;
        for (int size : sizes)
            expectedSizes.append(QSize(size, size));

        const QIcon icon = QApplication::windowIcon();
        QList<QSize> available = icon.availableSizes();
        std::ranges::sort(available, {}, &QSize::width);
        QCOMPARE(available, expectedSizes);
        for (int size : sizes) {
            const QImage file(QStringLiteral(":/images/icon-%1.png").arg(size));
            QCOMPARE(file.size(), QSize(size, size));
            const QImage picture = icon.pixmap(QSize(size, size), 1.0).toImage();
            QVERIFY2(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                         == file.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     qPrintable(QStringLiteral("the icon's %1-pixel picture is not its file").arg(size)));
        }
    }
};

QTEST_MAIN(HiDpiTest)
#include "hidpi_test.moc"
