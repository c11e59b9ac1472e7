// The program driven by the keyboard alone. Every key goes to the window
// that has the keyboard focus, as a real key press does; no control is
// clicked, set or triggered directly.
#include "common/programwindows.h"
#include "common/application.h"
#include "common/crlftextedit.h"
#include "generator/writingtips.h"
#include "support/windows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMessageBox>
#include <QtTest>

namespace {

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
        Press(Qt::Key_Tab, modifiers);
    QCOMPARE(FocusName(), name);
}

// Alt alone puts the menu bar into keyboard navigation on its first menu;
// the arrows reach the others, Down opens one, and an item's access key
// chooses it.
void ChooseFromMenu(int menuIndex, char accessKey)
{
    Press(Qt::Key_Alt);
    for (int i = 0; i < menuIndex; ++i)
        Press(Qt::Key_Right);
    Press(Qt::Key_Down);
    QVERIFY2(QApplication::activePopupWidget(), "the menu did not open");
    const char key[] = {accessKey, '\0'};
    Type(key);
}

// What a desktop's window manager does when a box closes: it gives the
// focus back to the window that had it. The tests run without one.
void RefocusAfterBox(QWidget* window)
{
    QVERIFY(!QApplication::activeModalWidget());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Answers each modal message box with Enter, where a keyboard user would,
// and records its title.
class MessageBoxEnterer : public QObject {
public:
    MessageBoxEnterer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || QGuiApplication::focusWindow() != box->windowHandle())
                return;
            m_titles << box->windowTitle();
            Press(Qt::Key_Return);
        });
        m_timer.start(10);
    }

    QStringList titles() const { return m_titles; }

private:
    QTimer m_timer;
    QStringList m_titles;
};

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    QWidget* generator() const { return OpenWindow(QStringLiteral("frmMetaAdvancedNew")); }

    QString output() const
    {
        return generator()->findChild<CrLfTextEdit*>(QStringLiteral("txtOutput2"))->crlfText();
    }

private slots:
    void initTestCase()
    {
        SetUpApplication(*qApp);
    }

    void cleanup()
    {
        CloseAllWindows();
    }

    // The road of one request, from the start-up window to the composed
    // head block.
    void aRequestFromStartUpToTheOutput()
    {
        ShowAboutWindow();
        QWidget* about = OpenWindow(QStringLiteral("frmAbout"));
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowActive(about));
        Press(Qt::Key_Return);
        QVERIFY(generator());
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        QCOMPARE(FocusName(), QStringLiteral("txtTitle"));

        Type("Home");
        TabTo(QStringLiteral("chkRobots"));
        Press(Qt::Key_Space);
        TabTo(QStringLiteral("cboRobots"), Qt::ShiftModifier);

        // Open the list, go down to the entry and take it.
        auto* robots = generator()->findChild<QComboBox*>(QStringLiteral("cboRobots"));
        Press(Qt::Key_Down, Qt::AltModifier);
        QVERIFY2(QApplication::activePopupWidget(), "the list did not open");
        const QString wanted = QStringLiteral("INDEX,FOLLOW");
        for (int presses = 0; presses < robots->count() && robots->view()->currentIndex().data() != wanted; ++presses)
            Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(robots->currentText(), wanted);

        ChooseFromMenu(0, 'c'); // File, "&Create Meta Tags"
        QCOMPARE(output(), QStringLiteral("<head>\r\n<title>Home</title>\r\n"
                                          "<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n</head>"));
    }

    void aRedirectThroughTheControlPanel()
    {
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        Type("T");
        TabTo(QStringLiteral("cmdACPon"));
        Press(Qt::Key_Space);
        TabTo(QStringLiteral("txtRedirectURL"));
        Type("next.html"); // replaces "http://", selected on the way in
        TabTo(QStringLiteral("txtJavatime"));
        Type("5");
        TabTo(QStringLiteral("optJava")); // selected when the panel went on
        Press(Qt::Key_Down);
        QCOMPARE(FocusName(), QStringLiteral("optMeta"));
        TabTo(QStringLiteral("cmdOutput"));
        Press(Qt::Key_Space);
        QCOMPARE(output(), QStringLiteral("<head>\r\n<title>T</title>\r\n"
                                          "<meta HTTP-EQUIV=\"REFRESH\" content=\"5; URL=next.html\">\r\n</head>"));
    }

    void aWarningIsAnsweredWithEnter()
    {
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        MessageBoxEnterer enterer;
        TabTo(QStringLiteral("cmdOutput"));
        Press(Qt::Key_Space); // nothing entered
        QCOMPARE(enterer.titles(), QStringList{QStringLiteral("ERROR - DATA ENTRY NEEDED")});
        RefocusAfterBox(generator());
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
        MessageBoxEnterer enterer;
        ChooseFromMenu(menu, accessKey);
        QCOMPARE(enterer.titles(), QStringList{boxTitle});
        RefocusAfterBox(generator());
        QCOMPARE(FocusName(), QStringLiteral("txtTitle")); // where the user left it
    }

    void theAboutWindowFromItsMenuAndBack()
    {
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        ChooseFromMenu(2, 'q'); // About, "#1 &QUOBI"
        QWidget* about = OpenWindow(QStringLiteral("frmAbout"));
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowActive(about));
        Press(Qt::Key_Escape);
        QVERIFY(!OpenWindow(QStringLiteral("frmAbout")));
        QVERIFY(QTest::qWaitForWindowActive(generator()));
    }

    void theManualFromItsMenuAndBack()
    {
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        ChooseFromMenu(1, 'm'); // Help, "&Meta Tag Manual"
        QWidget* manual = OpenWindow(QStringLiteral("frmHelpMeta"));
        QVERIFY(manual);
        QVERIFY(QTest::qWaitForWindowActive(manual));
        QCOMPARE(FocusName(), QStringLiteral("txtMetaManual"));
        Press(Qt::Key_PageDown); // the text scrolls from the keyboard
        TabTo(QStringLiteral("cmdReturn")); // "Return To Meta Tag Generator"
        Press(Qt::Key_Space);
        QVERIFY(!OpenWindow(QStringLiteral("frmHelpMeta")));
        QVERIFY(QTest::qWaitForWindowActive(generator()));
    }

    void exitFromTheFileMenuEndsTheProgram()
    {
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowActive(generator()));
        QTimer::singleShot(0, this, [] { ChooseFromMenu(0, 'x'); }); // File, "E&xit"
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!generator());
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
