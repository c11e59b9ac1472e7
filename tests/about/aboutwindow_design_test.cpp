// The About window as the user sees it when it opens: every control's kind,
// place, text, font, colours and state, and the pixels of the etched rule.
// What Enter and Esc do is the About window's behaviour test's part.
#include "common/application.h"
#include "common/programwindows.h"
#include "support/buildsettings.h"
#include "support/designcaptions.h"
#include "support/designtable.h"
#include "support/windows.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

DesignedFont Font(const char* face, qreal points, bool bold = false, bool italic = false)
{
    return {QLatin1String(face), points, bold, italic};
}

} // namespace

class AboutWindowDesignTest : public QObject {
    Q_OBJECT

private:
    QWidget* m_window = nullptr;

private slots:
    void initTestCase()
    {
        SetUpApplication(*qApp);
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        ShowAboutWindow();
        m_window = OpenWindow(AboutWindowName);
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanup()
    {
        CloseAllWindows();
        m_window = nullptr;
    }

    void windowAsDesigned()
    {
        QCOMPARE(m_window->windowTitle(), QString::fromUtf8(AboutCaption));
        QCOMPARE(m_window->size() * 15, QSize(5655, 4035));
        QCOMPARE(m_window->minimumSize(), m_window->maximumSize()); // a fixed dialog border
        const Qt::WindowFlags flags = m_window->windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!m_window->windowIcon().isNull());
        const QPoint offCentre = m_window->frameGeometry().center() - m_window->screen()->availableGeometry().center();
        QVERIFY(offCentre.manhattanLength() <= 2);
        QCOMPARE(m_window->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));

        // OK is the default button and has the focus; System Info answers Alt+S.
        auto* ok = Control<QPushButton>(m_window, "cmdOK");
        auto* sysInfo = Control<QPushButton>(m_window, "cmdSysInfo");
        QVERIFY(ok->isDefault());
        QCOMPARE(QApplication::focusWidget(), ok);
        QVERIFY(!sysInfo->isDefault());
        QCOMPARE(sysInfo->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    }

    // MS Sans Serif 8.25 pt, for every control that names no font.
    void windowDefaultFont() { VerifyDesignedFont(m_window->font(), DesignedFont{}); }

    void controlsAsDesigned_data()
    {
        QTest::addColumn<DesignedControl>("row");
        const auto row = [](const DesignedControl& control) { QTest::newRow(control.Name) << control; };
        const QColor Black(0, 0, 0);
        // clang-format off
        row({.Name = "Picture1", .Kind = "QLabel", .Place = {0, 0, 5775, 1215}, .Background = QColor(64, 64, 64),
             .Picture = {378, 79}});
        row({.Name = "lblVersion", .Kind = "QLabel", .Place = {240, 1200, 5325, 225}, .Caption = "Version 1.4.0",
             .Font = Font("MS Sans Serif", 9.75)});
        row({.Name = "lblDescription", .Kind = "QLabel", .Place = {240, 1440, 5325, 690},
             .Caption = "Generates Meta Tags for your webpages for total search engine optimization.",
             .Font = Font("MS Sans Serif", 12), .Text = Black});
        row({.Name = "lblDisclaimer", .Kind = "QLabel", .Place = {240, 2265, 3870, 825},
             .Caption = DefaultLegalWarning, .Text = Black});
        row({.Name = "cmdOK", .Kind = "QPushButton", .Place = {4320, 2280, 1260, 345}, .Caption = "OK"});
        row({.Name = "cmdSysInfo", .Kind = "QPushButton", .Place = {4320, 2760, 1245, 345},
             .Caption = "&System Info..."});
        row({.Name = "lblName", .Kind = "QLabel", .Place = {120, 3120, 2295, 375},
             .Caption = DefaultMakerName, .Font = Font("Times New Roman", 15.75, true, true),
             .Centred = true});
        row({.Name = "Label5", .Kind = "QLabel", .Place = {3600, 3240, 1935, 255}, .Caption = "CONTACT US HERE:",
             .Font = Font("MS Sans Serif", 8.25, true)});
        row({.Name = "Label1", .Kind = "QLabel", .Place = {240, 3480, 2415, 255},
             .Caption = DefaultMakerStreet});
        row({.Name = "Label3", .Kind = "QLabel", .Place = {3840, 3480, 1215, 255},
             .Caption = DefaultMakerPhone});
        row({.Name = "Label2", .Kind = "QLabel", .Place = {240, 3720, 1815, 255},
             .Caption = DefaultMakerTown});
        row({.Name = "Label4", .Kind = "QLabel", .Place = {3360, 3720, 2295, 255},
             .Caption = DefaultMakerEmail});
        // clang-format on
    }

    void controlsAsDesigned()
    {
        QFETCH(DesignedControl, row);
        VerifyDesignedControl(m_window, row);
    }

    void descriptionAndWarningWrap()
    {
        for (const char* name : {"lblDescription", "lblDisclaimer"})
            QVERIFY2(Control<QLabel>(m_window, name)->wordWrap(), name);
        QCOMPARE(Control<QLabel>(m_window, "Picture1")->frameShape(), QFrame::NoFrame);
    }

    // The banner's box is a window of its own and lies over the version
    // label, which begins on its last row (1200 to 1215 twips). Below the
    // picture's 79 rows the box shows its dark grey across the window.
    void bannerLiesOverTheVersionLabel()
    {
        const QRect rows(QPoint(0, 79), QPoint(376, 80));
        const QString wrong = PixelsNotInColour(m_window->grab().toImage(), rows, QColor(64, 64, 64));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void etchedRuleIsDrawnInFull_data()
    {
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<QColor>("colour");

        // In pixels of 15 twips. The grey line, 1 pixel wide from (90, 2160),
        // lies over the top row of the white one, 2 pixels wide from
        // (105, 2160); both run to 5654 twips, past the window's last column.
        QTest::newRow("grey line") << QRect(QPoint(6, 144), QPoint(376, 144)) << QColor(128, 128, 128);
        QTest::newRow("white line below it") << QRect(QPoint(7, 145), QPoint(376, 145)) << QColor(255, 255, 255);
    }

    void etchedRuleIsDrawnInFull()
    {
        QFETCH(QRect, pixels);
        QFETCH(QColor, colour);
        const QString wrong = PixelsNotInColour(m_window->grab().toImage(), pixels, colour);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_MAIN(AboutWindowDesignTest)
#include "aboutwindow_design_test.moc"
