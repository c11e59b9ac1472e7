// The manual window: its controls and looks, opening and bringing forward, the
// read-only text box, returning to the generator window and resizing.
#include "manualtesting.h"

#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "common/twips.h"
#include "manual/manualtext.h"
#include "support/designcaptions.h"
#include "support/windows.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

namespace {

// Looks the window up anew at each call and does not open one. The tests rely on a null result
// when no manual window is open.
QWidget* OpenManualWindow()
{
    return OpenWindow(ManualWindowName);
}

// Needs an open manual window, so the tests check the result of OpenManual before they call this.
CrLfTextEdit* ManualBox()
{
    return Control<CrLfTextEdit>(OpenManualWindow(), "txtMetaManual");
}

// Shows the manual and returns its window once it is active, or null if that does not happen, so
// callers wrap the result in QVERIFY.
QWidget* OpenManual()
{
    ShowManualWindow();
    QWidget* window = OpenManualWindow();
    // The focus widget belongs to the active window, so the focus and keyboard tests would depend
    // on timing without this wait.
    if (window && QTest::qWaitForWindowActive(window))
        return window;
    return nullptr;
}

} // namespace

// Drives the real window through its controls. Each test opens the windows it needs and cleanup
// closes them, so the tests share no state and can be run one at a time.
class ManualWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void windowHasItsTitleSizeAndPlace();
    void controlsHaveTheirPlaces_data();
    void controlsHaveTheirPlaces();
    void controlsHaveTheirLooks();
    void opensWithTheTextFromItsStart();
    void focusMovesInItsOrder();
    void menuItemOpensTheManual();
    void openingTwiceBringsTheSameWindowForward();
    void editingChangesNothing_data();
    void editingChangesNothing();
    void selectingAndCopyingWork();
    void termsLineUpWithTheirFurtherLines_data();
    void termsLineUpWithTheirFurtherLines();
    void enterAndEscapePressNoButton();
    void returnShowsGeneratorAndReopeningStartsAfresh();
    void returnKeepsTheProgramRunningWithNoOtherWindow();
    void closeBoxLeavesGeneratorAsItWas();
    void resizingMovesNoControl();
};

void ManualWindowTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false); // the test closes windows freely
}

// Runs after each test function and each data row, even after a failed check has left the test
// early, so the next one starts without open windows.
void ManualWindowTest::cleanup()
{
    CloseAllWindows();
}

void ManualWindowTest::windowHasItsTitleSizeAndPlace()
{
    QWidget* window = OpenManual();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString::fromUtf8(ManualCaption));
    // With 15 twips to a pixel this is 489 by 451 pixels.
    QCOMPARE(window->size(), TwipsSize(7335, 6765));
    QVERIFY(!window->parentWidget()); // no owner window
    // The tests that close the window depend on this, as they expect the window object to be gone
    // afterwards.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(window->minimumSize() != window->maximumSize()); // resizable
    QVERIFY(!window->windowIcon().isNull());

    // Centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of play, because the space left over cannot be halved evenly when it is odd and
    // QRect::center rounds to whole pixels.
    QVERIFY(qAbs(window->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(window->geometry().center().y() - screen.center().y()) <= 1);
}

void ManualWindowTest::controlsHaveTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");

    // One row for each control of the shared layout table, so a control added there is tested here
    // without a change.
    for (const DesignedControl& control : ManualWindowLayout())
        QTest::newRow(control.Name) << QString::fromLatin1(control.Name) << control.Place;
}

void ManualWindowTest::controlsHaveTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QVERIFY(OpenManual());
    QWidget* control = Control(OpenManualWindow(), qPrintable(name));
    // The geometry is relative to the parent, so the places of the table only apply to direct
    // children of the window.
    QCOMPARE(control->parentWidget(), OpenManualWindow());
    QCOMPARE(control->geometry(), TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QVERIFY(control->isVisible());
}

void ManualWindowTest::controlsHaveTheirLooks()
{
    QVERIFY(OpenManual());

    auto* band = Control<QLabel>(OpenManualWindow(), "Label2");
    QVERIFY(band->text().isEmpty());
    // A label paints its background colour only when this is set; the palette colour alone would
    // not show that the band is visible.
    QVERIFY(band->autoFillBackground());
    QCOMPARE(band->palette().color(QPalette::Window), QColor(Qt::black));

    auto* banner = Control<QLabel>(OpenManualWindow(), "Picture1");
    QCOMPARE(banner->pixmap().size(), QSize(378, 79));
    QCOMPARE(banner->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(banner->frameShape(), QFrame::NoFrame);
    QVERIFY(banner->autoFillBackground());
    QCOMPARE(banner->palette().color(QPalette::Window), QColor(64, 64, 64));
    QVERIFY(!banner->accessibleName().isEmpty());

    auto* heading = Control<QLabel>(OpenManualWindow(), "Label1");
    QCOMPARE(heading->text(), QStringLiteral("META TAG MANUAL"));
    // Tests the one flag instead of the whole value, so the vertical alignment is left open.
    QVERIFY(heading->alignment() & Qt::AlignHCenter);
    QCOMPARE(heading->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(heading->font().pointSizeF(), 18.0);
    QVERIFY(heading->font().bold());
    QVERIFY(heading->font().italic());
    QVERIFY(heading->autoFillBackground());
    // The heading fills its background, but in the window's own colour.
    QCOMPARE(heading->palette().color(QPalette::Window), OpenManualWindow()->palette().color(QPalette::Window));
    QCOMPARE(heading->focusPolicy(), Qt::NoFocus);

    CrLfTextEdit* box = ManualBox();
    QVERIFY(box->isReadOnly());
    QCOMPARE(box->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(box->font().pointSizeF(), 8.25);
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(box->horizontalScrollBar()->maximum() == 0); // nothing runs off to the right
    // A stop every 8 columns, a column being the font's average character width.
    QCOMPARE(box->tabStopDistance(), QFontMetricsF(box->font()).averageCharWidth() * 8);
    QVERIFY(!box->accessibleName().isEmpty());

    const std::pair<const char*, const char*> buttons[] = {
        {"cmdPrint", "Print META TAG Manual"},
        {"cmdReturn", "Return To Meta Tag Generator"},
    };
    for (const auto& [name, caption] : buttons) {
        auto* button = Control<QPushButton>(OpenManualWindow(), name);
        QCOMPARE(button->text(), QLatin1String(caption));
        // Both properties matter: in a dialog, an auto-default button acts as the default one
        // while it has the focus, and Enter would then press it.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        QCOMPARE(button->font(), QApplication::font());
    }
}

void ManualWindowTest::opensWithTheTextFromItsStart()
{
    QVERIFY(OpenManual());
    CrLfTextEdit* box = ManualBox();
    QCOMPARE(box->crlfText(), ManualText());
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->textCursor().position(), 0);
    QVERIFY(!box->textCursor().hasSelection());
    QCOMPARE(box->verticalScrollBar()->value(), 0);
    // Without a range to scroll, the value 0 above would say nothing about where the text starts.
    QVERIFY(box->verticalScrollBar()->maximum() > 0); // the manual is longer than the box
}

void ManualWindowTest::focusMovesInItsOrder()
{
    QVERIFY(OpenManual());
    // The first name is repeated at the end to show that the focus comes round from the last
    // button to the text box.
    const QStringList order{QStringLiteral("txtMetaManual"), QStringLiteral("Picture1"), QStringLiteral("cmdPrint"),
                            QStringLiteral("cmdReturn"), QStringLiteral("txtMetaManual")};
    QCOMPARE(QApplication::focusWidget()->objectName(), order.first());
    for (qsizetype i = 1; i < order.size(); ++i) {
        // The key goes to whichever control has the focus now, as it would for a user, so each
        // step depends on the one before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order.at(i));
    }
    QCOMPARE(ManualBox()->crlfText(), ManualText()); // Tab left no tab behind
}

void ManualWindowTest::menuItemOpensTheManual()
{
    ShowGeneratorWindow();
    QList<QWidget*> generators = OpenWindows(GeneratorWindowName);
    QCOMPARE(generators.size(), 1);
    auto* item = Control<QAction>(generators.first(), "mnuMeta");
    // Shows that the window found after the trigger was opened by the menu item.
    QVERIFY(!OpenManualWindow());
    item->trigger();
    QVERIFY(OpenManualWindow());
    QCOMPARE(OpenWindows(GeneratorWindowName), generators); // the generator window stays open
}

void ManualWindowTest::openingTwiceBringsTheSameWindowForward()
{
    QWidget* window = OpenManual();
    QVERIFY(window);
    CrLfTextEdit* box = ManualBox();
    ScrollAndSelect(box);
    const int scroll = box->verticalScrollBar()->value();
    // Makes sure the box really was scrolled; at 0 a reopened or reset box would look the same.
    QVERIFY(scroll > 0);
    // textCursor returns a copy, so this keeps the selection as it was before the second opening.
    const QTextCursor cursor = box->textCursor();
    // Moves the window off the centre, where a newly placed one would appear. The position is then
    // read back, since the window system may not place it exactly as asked.
    window->move(window->pos() + QPoint(40, 30));
    const QPoint place = window->pos();

    ShowManualWindow();

    QCOMPARE(OpenWindows(ManualWindowName).size(), 1);
    // The same pointer means that the existing window came forward and was not replaced by a new
    // one.
    QCOMPARE(OpenManualWindow(), window);
    QCOMPARE(window->pos(), place);
    QCOMPARE(box->verticalScrollBar()->value(), scroll);
    QCOMPARE(box->textCursor().anchor(), cursor.anchor());
    QCOMPARE(box->textCursor().position(), cursor.position());

    // Minimised, it comes back as it was.
    window->showMinimized();
    ShowManualWindow();
    QVERIFY(!window->isMinimized());
    QCOMPARE(OpenManualWindow(), window);
    QCOMPARE(box->verticalScrollBar()->value(), scroll);
}

void ManualWindowTest::editingChangesNothing_data()
{
    // Each row gives a key sequence and whether some text is selected first, because typing,
    // pasting and deleting take another path when there is a selection to replace.
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("selectFirst");

    QTest::newRow("typing") << QKeySequence(QStringLiteral("X")) << false;
    QTest::newRow("typing over a selection") << QKeySequence(QStringLiteral("X")) << true;
    QTest::newRow("Enter") << QKeySequence(Qt::Key_Return) << false;
    QTest::newRow("Tab") << QKeySequence(Qt::Key_Tab) << false;
    QTest::newRow("pasting") << QKeySequence(QKeySequence::Paste) << false;
    QTest::newRow("pasting over a selection") << QKeySequence(QKeySequence::Paste) << true;
    QTest::newRow("cutting") << QKeySequence(QKeySequence::Cut) << true;
    QTest::newRow("Delete") << QKeySequence(Qt::Key_Delete) << false;
    QTest::newRow("Delete on a selection") << QKeySequence(Qt::Key_Delete) << true;
    QTest::newRow("Backspace") << QKeySequence(Qt::Key_Backspace) << true;
    QTest::newRow("undo") << QKeySequence(QKeySequence::Undo) << false;
}

void ManualWindowTest::editingChangesNothing()
{
    QFETCH(QKeySequence, keys);
    QFETCH(bool, selectFirst);

    QVERIFY(OpenManual());
    CrLfTextEdit* box = ManualBox();
    // Known text on the clipboard serves two ends: pasting has something to insert, and a cut that
    // copied the selection would show in the last check.
    QApplication::clipboard()->setText(QStringLiteral("pasted text"));
    QTextCursor cursor = box->textCursor();
    // With selectFirst the anchor stays at 40 and the position goes to 60, which selects 20
    // characters. Otherwise the cursor just stands at 40, inside the text, where both Delete and
    // Backspace would have a character to remove.
    cursor.setPosition(40);
    if (selectFirst)
        cursor.setPosition(60, QTextCursor::KeepAnchor);
    // The cursor worked on so far is a copy; the box takes over the position and selection only
    // here.
    box->setTextCursor(cursor);
    box->setFocus();

    QTest::keySequence(box, keys);

    QCOMPARE(box->crlfText(), ManualText());
    // Also notices an edit that was made and taken back, which the comparison of the text would
    // miss.
    QVERIFY(!box->document()->isModified());
    QVERIFY(!box->document()->isUndoAvailable());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pasted text"));
}

void ManualWindowTest::selectingAndCopyingWork()
{
    QVERIFY(OpenManual());
    CrLfTextEdit* box = ManualBox();

    // Selecting with the keyboard from the start: the first two lines.
    QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
    // Each press extends the selection by one row. Two of them from position 0 end at the start of
    // the third line, so the line break after the second is copied too.
    QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keySequence(box, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("\t#1 QUOBI META TAG GENERATOR SOFTWARE\r\n\tVersion 1.4  Program Date: 03/16/05\r\n"));

    // Selecting everything copies the whole manual, with its CR LF ends.
    QTest::keySequence(box, QKeySequence::SelectAll);
    QTest::keySequence(box, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), ManualText());

    // Scrolling to the end with the keyboard.
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    // The bar at its maximum shows that the last line can be reached without the mouse in the
    // read-only box.
    QCOMPARE(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    QCOMPARE(box->crlfText(), ManualText());
}

void ManualWindowTest::termsLineUpWithTheirFurtherLines_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("tabs"); // before the term

    // Every term whose explanation goes on over further lines.
    for (const char* term : {"TITLE", "DESCRIPTION", "KEYWORDS", "SITE CLASS", "ROBOTS", "ROBOTS REVISIT", "AUTHOR",
                             "EMAIL", "COPYRIGHT", "NOTES:"})
        QTest::newRow(term) << QString::fromLatin1(term) << 1;
    // These options stand four tabs in. NOINDEX and NOFOLLOW have further lines too, but a space
    // follows them, and the search below needs a tab after the term.
    for (const char* term : {"INDEX", "FOLLOW", "NONE"})
        QTest::newRow(term) << QString::fromLatin1(term) << 4;
}

// Where the box shows a term's explanation: it starts at a tab stop, and the
// explanation's further lines start at that same stop.
void ManualWindowTest::termsLineUpWithTheirFurtherLines()
{
    QFETCH(QString, term);
    QFETCH(int, tabs);
    QVERIFY(OpenManual());
    CrLfTextEdit* box = ManualBox();
    // The same stop width that controlsHaveTheirLooks expects of the box: eight average character
    // widths.
    const qreal stop = QFontMetricsF(box->font()).averageCharWidth() * 8;

    // The term's line: its tabs, the term, then tabs up to the explanation.
    const QString start = QString(tabs, QLatin1Char('\t')) + term + QLatin1Char('\t');
    // Each line of the manual is a text block of its own, and the first one that begins with the
    // sought text is taken. The tab at the end of that text keeps ROBOTS from matching the line of
    // ROBOTS REVISIT.
    QTextBlock block = box->document()->firstBlock();
    while (block.isValid() && !block.text().startsWith(start))
        block = block.next();
    QVERIFY2(block.isValid(), "the term's line is missing");
    const QTextBlock further = block.next();

    // The x where a line shows the character at that position, from the
    // line's start.
    const auto xAt = [box](const QTextBlock& line, int position) {
        box->document()->documentLayout()->blockBoundingRect(line); // lays the line out
        // The first row is enough, since both positions asked for lie near the start of their
        // line, even if the line wraps in the box.
        const QTextLine firstRow = line.layout()->lineAt(0);
        // Taking off the row's own x leaves the distance from the start of the line, so values
        // from different lines can be compared.
        return firstRow.cursorToX(position) - firstRow.x();
    };
    // Returns the first position at or after from that holds no tab, or the length of the text if
    // tabs fill the rest.
    const auto firstAfterTabs = [](const QString& text, int from) {
        while (from < text.size() && text.at(from) == QLatin1Char('\t'))
            ++from;
        return from;
    };

    // The search text already covers the first tab after the term, so this skips only a second
    // one, as after TITLE. The further line is searched from its beginning.
    const qreal explanation = xAt(block, firstAfterTabs(block.text(), start.size()));
    const qreal continuation = xAt(further, firstAfterTabs(further.text(), 0));
    // The positions are floating-point numbers, so a difference below a hundredth of a pixel
    // counts as equal.
    QVERIFY2(qAbs(explanation - continuation) < 0.01,
             qPrintable(QStringLiteral("the explanation starts at %1 px, its further lines at %2 px")
                            .arg(explanation)
                            .arg(continuation)));
    // Letters differ in width, so a term could run past the stop that its character count
    // suggests. This shows that it ends before the explanation begins.
    QVERIFY2(continuation > xAt(block, tabs + term.size()), "the further lines start left of the term's end");

    // The term and its further lines stand at stops.
    QCOMPARE(xAt(block, tabs), tabs * stop);
    // The quotient has to be a whole number, but which one is left open: three stops and four
    // would both pass.
    const qreal stops = continuation / stop;
    QVERIFY2(qAbs(stops - qRound(stops)) < 0.01, qPrintable(QStringLiteral("%1 stops").arg(stops)));
}

void ManualWindowTest::enterAndEscapePressNoButton()
{
    QWidget* window = OpenManual();
    QVERIFY(window);
    // The spies count clicks from here on and have to be in place before the first key is sent.
    QSignalSpy printed(Control<QPushButton>(OpenManualWindow(), "cmdPrint"), &QPushButton::clicked);
    QSignalSpy returned(Control<QPushButton>(OpenManualWindow(), "cmdReturn"), &QPushButton::clicked);

    for (const char* name : {"txtMetaManual", "Picture1", "cmdPrint", "cmdReturn"}) {
        QWidget* control = Control(OpenManualWindow(), name);
        control->setFocus();
        // Return is the main key and Enter the one on the number pad. Qt reports them as different
        // keys, so both are tried.
        QTest::keyClick(control, Qt::Key_Return);
        QTest::keyClick(control, Qt::Key_Enter);
        QTest::keyClick(control, Qt::Key_Escape);
    }
    QCOMPARE(printed.count(), 0);
    QCOMPARE(returned.count(), 0);
    // The same window is still open, so Escape has not closed it either.
    QCOMPARE(OpenManualWindow(), window);
}

void ManualWindowTest::returnShowsGeneratorAndReopeningStartsAfresh()
{
    QWidget* window = OpenManual();
    QVERIFY(window);
    // Becomes null when the window is deleted, where a plain pointer would keep its old value and
    // tell nothing.
    const QPointer<QWidget> firstWindow(window);
    // Scrolling, selecting and moving change what a new window would start with, so the checks
    // after reopening can tell a new window from a kept one.
    ScrollAndSelect(ManualBox());
    window->move(window->pos() + QPoint(50, 50));
    // With no generator window open beforehand, the one found after the click was brought up by
    // the button.
    QVERIFY(OpenWindows(GeneratorWindowName).isEmpty());

    QTest::mouseClick(Control<QPushButton>(OpenManualWindow(), "cmdReturn"), Qt::LeftButton);
    // A window with WA_DeleteOnClose is deleted through a later event, so that has to be handled
    // before the pointer is tested.
    DeleteClosedWindows();

    QVERIFY(!firstWindow); // closed and discarded
    QVERIFY(!OpenManualWindow());
    const QList<QWidget*> generators = OpenWindows(GeneratorWindowName);
    QCOMPARE(generators.size(), 1);
    QVERIFY(generators.first()->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(generators.first()));

    QWidget* reopened = OpenManual();
    QVERIFY(reopened);
    CrLfTextEdit* box = ManualBox();
    QCOMPARE(box->verticalScrollBar()->value(), 0);
    QCOMPARE(box->textCursor().position(), 0);
    QVERIFY(!box->textCursor().hasSelection());
    QCOMPARE(QApplication::focusWidget(), box);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(reopened->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(reopened->geometry().center().y() - screen.center().y()) <= 1);
}

// The manual window closes before the generator window opens: for a moment
// no window is open, and the running program must not end there.
void ManualWindowTest::returnKeepsTheProgramRunningWithNoOtherWindow()
{
    QApplication::setQuitOnLastWindowClosed(true); // as in the program
    // QVERIFY and QCOMPARE leave the function when they fail. The guard puts the setting back on
    // those paths too, so the other tests can go on closing windows.
    const auto restore = qScopeGuard([] { QApplication::setQuitOnLastWindowClosed(false); });
    QVERIFY(OpenManual());
    QVERIFY(OpenWindows(GeneratorWindowName).isEmpty());
    // The click has to come while exec below is running, because only a running event loop can be
    // ended by the last window closing.
    QTimer::singleShot(50, Control<QPushButton>(OpenManualWindow(), "cmdReturn"), &QPushButton::click);
    bool generatorShown = false;
    // Leaves time after the click at 50 ms for the change of windows. The result is noted before
    // the loop is left and checked once exec has returned.
    QTimer::singleShot(600, qApp, [&generatorShown] {
        generatorShown = !OpenWindows(GeneratorWindowName).isEmpty();
        QCoreApplication::exit(42);
    });
    QCOMPARE(QApplication::exec(), 42); // an early end would return 0
    QVERIFY(generatorShown);
}

void ManualWindowTest::closeBoxLeavesGeneratorAsItWas()
{
    ShowGeneratorWindow();
    // For an empty list value(0) gives null, which the next check reports, while first would need
    // an element.
    QWidget* generator = OpenWindows(GeneratorWindowName).value(0);
    QVERIFY(generator);
    auto* title = Control<QLineEdit>(generator, "txtTitle");
    // Gives the generator some content of its own, so that a window that was reset or made anew
    // would be noticed.
    title->setText(QStringLiteral("Home"));
    const QRect place = generator->geometry();

    QWidget* window = OpenManual();
    QVERIFY(window);
    const QPointer<QWidget> manual(window);
    QVERIFY(window->close()); // what the close box does
    DeleteClosedWindows();

    QVERIFY(!manual);
    // Compares the pointers, so one generator window must be open and it must be the one from
    // before.
    QCOMPARE(OpenWindows(GeneratorWindowName), QList<QWidget*>{generator});
    QVERIFY(generator->isVisible());
    QCOMPARE(generator->geometry(), place);
    QCOMPARE(title->text(), QStringLiteral("Home"));
}

void ManualWindowTest::resizingMovesNoControl()
{
    QWidget* window = OpenManual();
    QVERIFY(window);
    QHash<QWidget*, QRect> places;
    // Only direct children are the window's controls. A deeper search would also bring in the
    // inner parts of the text box, such as its scroll bars.
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        places.insert(control, control->geometry());
    // Keeps the loop below from passing with too few controls: two labels, the picture, the text
    // box and two buttons make six.
    QCOMPARE(places.size(), 6);

    // Larger than designed, then smaller than some controls' places, then back to the designed
    // size. The controls are compared after each step, so a shift that a later step undoes is
    // found too.
    for (const QSize size : {QSize(900, 700), QSize(200, 150), TwipsSize(7335, 6765)}) {
        window->resize(size);
        // The new size may arrive only after some events, so this keeps trying for a while instead
        // of comparing once.
        QTRY_COMPARE(window->size(), size);
        for (auto it = places.cbegin(); it != places.cend(); ++it)
            QCOMPARE(it.key()->geometry(), it.value());
    }
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Comes before the test runs, since the tests compare fonts and looks with those of the
    // application.
    SetUpApplication(application);
    ManualWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "manualwindow_test.moc"
