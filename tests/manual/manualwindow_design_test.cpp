// The manual window as the user sees it when it opens: the window itself and
// every control's kind, place, text, font, colours and state.
#include "common/application.h"
#include "common/programwindows.h"
#include "manualtesting.h"
#include "support/designcaptions.h"
#include "support/designtable.h"
#include "support/windows.h"

#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

class ManualWindowDesignTest : public QObject {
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
        ShowManualWindow();
        m_window = OpenWindow(ManualWindowName);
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
        QCOMPARE(m_window->windowTitle(), QString::fromUtf8(ManualCaption));
        QCOMPARE(m_window->size() * 15, QSize(7335, 6765));
        const QPoint offCentre = m_window->geometry().center() - m_window->screen()->availableGeometry().center();
        QVERIFY(offCentre.manhattanLength() <= 2);
        const Qt::WindowFlags flags = m_window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(m_window->minimumSize() != m_window->maximumSize());
        QVERIFY(!m_window->windowIcon().isNull());
        QVERIFY(!m_window->findChild<QMenuBar*>()); // no menu
        QCOMPARE(m_window->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>(m_window, "txtMetaManual"));

        // Neither button is the default: Enter presses none.
        for (const char* name : {"cmdPrint", "cmdReturn"}) {
            QVERIFY2(!Control<QPushButton>(m_window, name)->isDefault(), name);
            QVERIFY2(!Control<QPushButton>(m_window, name)->autoDefault(), name);
        }
    }

    // MS Sans Serif 8.25 pt, for every control that names no font.
    void windowDefaultFont() { VerifyDesignedFont(m_window->font(), DesignedFont{}); }

    void controlsAsDesigned_data()
    {
        QTest::addColumn<DesignedControl>("row");
        for (const DesignedControl& control : ManualWindowLayout())
            QTest::newRow(control.Name) << control;
    }

    void controlsAsDesigned()
    {
        QFETCH(DesignedControl, row);
        VerifyDesignedControl(m_window, row);
    }

    // The banner's box is a window of its own and lies over the labels it
    // overlaps: over the black band, and over "META TAG MANUAL", which begins
    // on its last row (1200 to 1215 twips). Below the picture's 79 rows the
    // box shows its dark grey from 840 twips in to 840 twips from the right.
    void bannerLiesOverTheLabels()
    {
        const QRect rows(QPoint(56, 79), QPoint(432, 80));
        const QString wrong = PixelsNotInColour(m_window->grab().toImage(), rows, QColor(64, 64, 64));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void manualBoxScrollsDownOnlyAndIsReadOnly()
    {
        auto* box = Control<QPlainTextEdit>(m_window, "txtMetaManual");
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(Control<QLabel>(m_window, "Picture1")->frameShape(), QFrame::NoFrame);
    }
};

QTEST_MAIN(ManualWindowDesignTest)
#include "manualwindow_design_test.moc"
