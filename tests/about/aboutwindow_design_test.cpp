// The About window as the user sees it when it opens: every control's kind,
// place, text, font, colours and state, and the pixels of the etched rule.
// What Enter and Esc do is the About window's behaviour test's part.
#include "about/aboutwindow.h"
#include "buildinfo.h"
#include "common/application.h"
#include "support/designtable.h"
#include "support/windows.h"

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
        m_window = OpenWindow(QStringLiteral("frmAbout"));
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
        QCOMPARE(m_window->windowTitle(), QStringLiteral("About #1 QUOBI Meta Tag Generator"));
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
    void windowDefaultFont()
    {
        VerifyDesignedFont(m_window->font(), DesignedFont{});
    }

    void controlsAsDesigned_data()
    {
        QTest::addColumn<DesignedControl>("row");
        const auto row = [](const DesignedControl& control) { QTest::newRow(control.name) << control; };
        const QColor Black(0, 0, 0);
        // clang-format off
        row({.name = "Picture1", .kind = "QLabel", .twips = {0, 0, 5775, 1215}, .background = QColor(64, 64, 64),
             .picture = {378, 79}});
        row({.name = "lblVersion", .kind = "QLabel", .twips = {240, 1200, 5325, 225}, .caption = "Version 1.4.0",
             .font = Font("MS Sans Serif", 9.75)});
        row({.name = "lblDescription", .kind = "QLabel", .twips = {240, 1440, 5325, 690},
             .caption = "Generates Meta Tags for your webpages for total search engine optimization.",
             .font = Font("MS Sans Serif", 12), .text = Black});
        row({.name = "lblDisclaimer", .kind = "QLabel", .twips = {240, 2265, 3870, 825},
             .caption = QString::fromUtf8(BuildInfo::LegalWarning), .text = Black});
        row({.name = "cmdOK", .kind = "QPushButton", .twips = {4320, 2280, 1260, 345}, .caption = "OK"});
        row({.name = "cmdSysInfo", .kind = "QPushButton", .twips = {4320, 2760, 1245, 345},
             .caption = "&System Info..."});
        row({.name = "lblName", .kind = "QLabel", .twips = {120, 3120, 2295, 375},
             .caption = QString::fromUtf8(BuildInfo::MakerName), .font = Font("Times New Roman", 15.75, true, true),
             .centred = true});
        row({.name = "Label5", .kind = "QLabel", .twips = {3600, 3240, 1935, 255}, .caption = "CONTACT US HERE:",
             .font = Font("MS Sans Serif", 8.25, true)});
        row({.name = "Label1", .kind = "QLabel", .twips = {240, 3480, 2415, 255},
             .caption = QString::fromUtf8(BuildInfo::MakerStreet)});
        row({.name = "Label3", .kind = "QLabel", .twips = {3840, 3480, 1215, 255},
             .caption = QString::fromUtf8(BuildInfo::MakerPhone)});
        row({.name = "Label2", .kind = "QLabel", .twips = {240, 3720, 1815, 255},
             .caption = QString::fromUtf8(BuildInfo::MakerTown)});
        row({.name = "Label4", .kind = "QLabel", .twips = {3360, 3720, 2295, 255},
             .caption = QString::fromUtf8(BuildInfo::MakerEmail)});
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
