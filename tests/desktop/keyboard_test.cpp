// The program driven by the keyboard alone. Every key goes to the window
// that has the keyboard focus, as a real key press does; no control is
// clicked, set or triggered directly.
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "generator/writingtips.h"
#include "support/messageboxanswerer.h"
#include "support/teststeps.h"
#include "support/windows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QtTest>

namespace {

// The helpers below that check (Press, Type, TabTo, ChooseFromMenu,
// RefocusAfterBox) are called through VERIFY_STEP, so that a test stops at
// the first key that went astray.

QString FocusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(nothing)");
}

// One key press and release, sent where the keyboard focus is.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* target = QGuiApplication::focusWindow();
    QVERIFY2(target, "no window has the keyboard focus");
    QTest::keyClick(target, key, modifiers);
}

// Plain ASCII text, one key per character.
void Type(const char* text)
{
    for (; *text; ++text) {
        QWindow* target = QGuiApplication::focusWindow();
        QVERIFY2(target, "no window has the keyboard focus");
        QTest::keyClick(target, *text);
    }
}

// Tab (or Shift+Tab) until the named control has the focus, as a user
// does who listens for it; fails after a full round without it.
void TabTo(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (int presses = 0; presses < 40 && FocusName() != name; ++presses)
        VERIFY_STEP(Press(Qt::Key_Tab, modifiers));
    QCOMPARE(FocusName(), name);
}

// Alt alone puts the menu bar into keyboard navigation on its first menu;
// the arrows reach the others, Down opens one, and an item's access key
// chooses it.
void ChooseFromMenu(int menuIndex, char accessKey)
{
    VERIFY_STEP(Press(Qt::Key_Alt));
    for (int i = 0; i < menuIndex; ++i)
        VERIFY_STEP(Press(Qt::Key_Right));
    VERIFY_STEP(Press(Qt::Key_Down));
    QVERIFY2(QApplication::activePopupWidget(), "the menu did not open");
    const char key[] = {accessKey, '\0'};
    VERIFY_STEP(Type(key));
}

// What a desktop's window manager does when a box closes: it gives the
// focus back to the window that had it. The tests run without one.
void RefocusAfterBox(QWidget* window)
{
    QVERIFY(!QApplication::activeModalWidget());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// The titles of the boxes seen, in order.
QStringList Titles(const QList<SeenMessageBox>& boxes)
{
    QStringList titles;
    for (const SeenMessageBox& box : boxes)
        titles << box.Title;
    return titles;
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    QWidget* generator() const { return OpenWindow(GeneratorWindowName); }

    QString output() const { return Control<CrLfTextEdit>(generator(), "txtOutput2")->crlfText(); }

private slots:
    void initTestCase() { SetUpApplication(*qApp); }

    void cleanup() { CloseAllWindows(); }

    // The road of one request, from the start-up window to the composed
    // head block.
    void aRequestFromStartUpToTheOutput()
    {
        ShowAboutWindow();
        QWidget* about = OpenWindow(AboutWindowName);
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowActive(about));
        VERIFY_STEP(Press(Qt::Key_Return));
        QVERIFY(generator());
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        QCOMPARE(FocusName(), QStringLiteral("txtTitle"));

        VERIFY_STEP(Type("Home"));
        VERIFY_STEP(TabTo(QStringLiteral("chkRobots")));
        VERIFY_STEP(Press(Qt::Key_Space));
        VERIFY_STEP(TabTo(QStringLiteral("cboRobots"), Qt::ShiftModifier));

        // Open the list, go down to the entry and take it.
        auto* robots = Control<QComboBox>(generator(), "cboRobots");
        VERIFY_STEP(Press(Qt::Key_Down, Qt::AltModifier));
        QVERIFY2(QApplication::activePopupWidget(), "the list did not open");
        const QString wanted = QStringLiteral("INDEX,FOLLOW");
        for (int presses = 0; presses < robots->count() && robots->view()->currentIndex().data() != wanted; ++presses)
            VERIFY_STEP(Press(Qt::Key_Down));
        VERIFY_STEP(Press(Qt::Key_Return));
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(robots->currentText(), wanted);

        VERIFY_STEP(ChooseFromMenu(0, 'c')); // File, "&Create Meta Tags"
        QCOMPARE(output(),
                 QStringLiteral("<head>\r\n<title>Home</title>\r\n"
                                "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n</head>"));
    }

    void aRedirectThroughTheControlPanel()
    {
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        VERIFY_STEP(Type("T"));
        VERIFY_STEP(TabTo(QStringLiteral("cmdACPon")));
        VERIFY_STEP(Press(Qt::Key_Space));
        VERIFY_STEP(TabTo(QStringLiteral("txtRedirectURL")));
        VERIFY_STEP(Type("next.html")); // replaces "http://", selected on the way in
        VERIFY_STEP(TabTo(QStringLiteral("txtJavatime")));
        VERIFY_STEP(Type("5"));
        VERIFY_STEP(TabTo(QStringLiteral("optJava"))); // selected when the panel went on
        VERIFY_STEP(Press(Qt::Key_Down));
        QCOMPARE(FocusName(), QStringLiteral("optMeta"));
        VERIFY_STEP(TabTo(QStringLiteral("cmdOutput")));
        VERIFY_STEP(Press(Qt::Key_Space));
        QCOMPARE(output(),
                 QStringLiteral("<head>\r\n<title>T</title>\r\n"
                                "<meta HTTP-EQUIV=\"REFRESH\" content=\"5; URL=next.html\">\r\n</head>"));
    }

    void aWarningIsAnsweredWithEnter()
    {
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        MessageBoxAnswerer enterer(MessageBoxAnswerer::Answer::PressEnter);
        VERIFY_STEP(TabTo(QStringLiteral("cmdOutput")));
        VERIFY_STEP(Press(Qt::Key_Space)); // nothing entered
        QCOMPARE(Titles(enterer.seen()), QStringList{QStringLiteral("ERROR - DATA ENTRY NEEDED")});
        VERIFY_STEP(RefocusAfterBox(generator()));
        QCOMPARE(FocusName(), QStringLiteral("cmdOutput")); // where the user left it
    }

    // Each tip is reached from the keyboard, and its box is closed from the
    // keyboard again.
    void helpItemsShowTheirTipsByKeyboard_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<char>("accessKey");
        QTest::addColumn<QString>("boxTitle");
        QTest::newRow("Help, Title Secrets") << 1 << 't' << WritingTipTitle(WritingTip::TitleSecrets);
        QTest::newRow("Help, Description Secrets") << 1 << 'd' << WritingTipTitle(WritingTip::DescriptionSecrets);
        QTest::newRow("Help, Keyword Secrets") << 1 << 'k' << WritingTipTitle(WritingTip::KeywordSecrets);
    }

    void helpItemsShowTheirTipsByKeyboard()
    {
        QFETCH(int, menu);
        QFETCH(char, accessKey);
        QFETCH(QString, boxTitle);
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        MessageBoxAnswerer enterer(MessageBoxAnswerer::Answer::PressEnter);
        VERIFY_STEP(ChooseFromMenu(menu, accessKey));
        QCOMPARE(Titles(enterer.seen()), QStringList{boxTitle});
        VERIFY_STEP(RefocusAfterBox(generator()));
        QCOMPARE(FocusName(), QStringLiteral("txtTitle")); // where the user left it
    }

    void theAboutWindowFromItsMenuAndBack()
    {
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        VERIFY_STEP(ChooseFromMenu(2, 'q')); // About, "#1 &QUOBI"
        QWidget* about = OpenWindow(AboutWindowName);
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowActive(about));
        VERIFY_STEP(Press(Qt::Key_Escape));
        QVERIFY(!OpenWindow(AboutWindowName));
        QVERIFY(QTest::qWaitForWindowActive(generator()));
    }

    void theManualFromItsMenuAndBack()
    {
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        VERIFY_STEP(ChooseFromMenu(1, 'm')); // Help, "&Meta Tag Manual"
        QWidget* manual = OpenWindow(ManualWindowName);
        QVERIFY(manual);
        QVERIFY(QTest::qWaitForWindowActive(manual));
        QCOMPARE(FocusName(), QStringLiteral("txtMetaManual"));
        VERIFY_STEP(Press(Qt::Key_PageDown));            // the text scrolls from the keyboard
        VERIFY_STEP(TabTo(QStringLiteral("cmdReturn"))); // "Return To Meta Tag Generator"
        VERIFY_STEP(Press(Qt::Key_Space));
        QVERIFY(!OpenWindow(ManualWindowName));
        QVERIFY(QTest::qWaitForWindowActive(generator()));
    }

    void exitFromTheFileMenuEndsTheProgram()
    {
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        QTimer::singleShot(0, this, [] { ChooseFromMenu(0, 'x'); }); // File, "E&xit"
        QCOMPARE(RunProgramUntilItEnds(), 0);
        QVERIFY(!generator());
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
