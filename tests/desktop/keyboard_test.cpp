// The program driven by the keyboard alone. Every key goes to the window
// that has the keyboard focus, as a real key press does; no control is set
// or triggered directly, and only the option group's test clicks, to choose
// an option the way a mouse user does before going on by the keyboard.
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "generator/writingtips.h"
#include "support/messageboxanswerer.h"
#include "support/teststeps.h"
#include "support/windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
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

// One key press and release that types the text, with the modifiers the
// keyboard reports along with it.
void PressTyping(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    QWindow* target = QGuiApplication::focusWindow();
    QVERIFY2(target, "no window has the keyboard focus");
    QTest::sendKeyEvent(QTest::Click, target, key, text, modifiers);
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

// The text in a field: a text box's text or the text in a combo box's field.
QString FieldText(QWidget* field)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit->text();
    if (auto* box = qobject_cast<CrLfTextEdit*>(field))
        return box->crlfText();
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->currentText();
    return QStringLiteral("<no text>");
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

    // Alt with a letter types nothing into a field, since no caption has an
    // access key for it to press; AltGr's characters ("@" and "€" on a
    // German keyboard) still type. X reports AltGr as the level-three shift
    // (Qt's group switch), Windows as Ctrl+Alt.
    void altWithALetterTypesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("initialText");
        QTest::newRow("txtTitle") << "txtTitle"
                                  << "";
        QTest::newRow("txtDescription") << "txtDescription"
                                        << "";
        QTest::newRow("txtKeywords") << "txtKeywords"
                                     << "";
        QTest::newRow("cboRobots") << "cboRobots"
                                   << "Select One Option";
        QTest::newRow("txtRedirectURL") << "txtRedirectURL"
                                        << "http://";
    }

    void altWithALetterTypesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, initialText);
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        VERIFY_STEP(TabTo(QStringLiteral("chkRobots"))); // enables cboRobots
        VERIFY_STEP(Press(Qt::Key_Space));
        VERIFY_STEP(TabTo(QStringLiteral("cmdACPon"))); // enables txtRedirectURL
        VERIFY_STEP(Press(Qt::Key_Space));

        VERIFY_STEP(TabTo(field));
        VERIFY_STEP(Press(Qt::Key_End)); // after the initial text, which Tab selected
        VERIFY_STEP(Type("a"));
        for (Qt::Key letter : {Qt::Key_F, Qt::Key_H, Qt::Key_A, Qt::Key_C, Qt::Key_X, Qt::Key_Q, Qt::Key_E})
            VERIFY_STEP(Press(letter, Qt::AltModifier));
        VERIFY_STEP(Press(Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier));
        QCOMPARE(FieldText(Control<QWidget>(generator(), qPrintable(field))), initialText + QStringLiteral("a"));

        VERIFY_STEP(PressTyping(Qt::Key_Q, QStringLiteral("@"), Qt::GroupSwitchModifier));
        VERIFY_STEP(PressTyping(Qt::Key_E, QStringLiteral("\u20ac"), Qt::GroupSwitchModifier));
        VERIFY_STEP(PressTyping(Qt::Key_Q, QStringLiteral("@"), Qt::ControlModifier | Qt::AltModifier));
        VERIFY_STEP(Type("b"));
        QCOMPARE(FieldText(Control<QWidget>(generator(), qPrintable(field))),
                 initialText + QStringLiteral("a@\u20ac@b"));
        QCOMPARE(FocusName(), field);
    }

    // Tab comes into the option group on the selected option, forward from
    // txtJavatime and backward from cmdACPon, however it was selected.
    void tabIntoTheOptionGroupLandsOnTheSelectedOption_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("ON") << QStringList{"ON"} << "optJava";
        QTest::newRow("ON, Meta by the arrow keys") << QStringList{"ON", "arrow to Meta"} << "optMeta";
        QTest::newRow("ON, Meta by a click") << QStringList{"ON", "click Meta"} << "optMeta";
        QTest::newRow("ON, Meta by a click, ON again") << QStringList{"ON", "click Meta", "ON"} << "optJava";
        QTest::newRow("ON, Meta by the arrow keys, ON again") << QStringList{"ON", "arrow to Meta", "ON"} << "optJava";
        QTest::newRow("ON, OFF, ON, Meta by a click, OFF, ON")
            << QStringList{"ON", "OFF", "ON", "click Meta", "OFF", "ON"} << "optJava";
    }

    void tabIntoTheOptionGroupLandsOnTheSelectedOption()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, landsOn);
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        for (const QString& step : steps) {
            if (step == QLatin1String("ON") || step == QLatin1String("OFF")) {
                VERIFY_STEP(
                    TabTo(step == QLatin1String("ON") ? QStringLiteral("cmdACPon") : QStringLiteral("cmdACPoff")));
                VERIFY_STEP(Press(Qt::Key_Space));
            } else if (step == QLatin1String("arrow to Meta")) {
                VERIFY_STEP(TabTo(QStringLiteral("optJava")));
                VERIFY_STEP(Press(Qt::Key_Down));
                QCOMPARE(FocusName(), QStringLiteral("optMeta"));
            } else {
                QTest::mouseClick(Control<QWidget>(generator(), "optMeta"), Qt::LeftButton);
                QCOMPARE(FocusName(), QStringLiteral("optMeta"));
            }
        }
        QVERIFY(Control<QAbstractButton>(generator(), qPrintable(landsOn))->isChecked());

        VERIFY_STEP(TabTo(QStringLiteral("txtJavatime")));
        VERIFY_STEP(Press(Qt::Key_Tab));
        QCOMPARE(FocusName(), landsOn);
        VERIFY_STEP(TabTo(QStringLiteral("cmdACPon")));
        VERIFY_STEP(Press(Qt::Key_Tab, Qt::ShiftModifier));
        QCOMPARE(FocusName(), landsOn);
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
