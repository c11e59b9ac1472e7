/*
 * Drives the generator window with simulated clicks and keystrokes and checks what its controls,
 * output box and message boxes show. QtTest calls init before each test function or data row and
 * cleanup after it, so a run starts from a newly shown window, held in the shared pointer
 * m_window. Controls are looked up by object name, and slots ending in _data supply the rows for
 * the test of the same name. Tests that compose output press Create and then compare the CR LF
 * text. A MessageBoxAnswerer has to exist before the press that may raise a warning.
 */
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "support/buildsettings.h"
#include "support/designcaptions.h"
#include "support/messageboxanswerer.h"
#include "support/teststeps.h"
#include "support/windows.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
// The expected messages are spelled out here and compared character by character, so a change of
// wording in the program has to be repeated here.
const QString NoDataText = QStringLiteral("Please enter data for one or more meta tags.");
const QString NoDataTitle = QStringLiteral("ERROR - DATA ENTRY NEEDED");
const QString UrlMissingText = QStringLiteral("Please enter a URL or Webpage for your redirect/refresh meta tag");
const QString SecondsText =
    QStringLiteral("Please enter the number of seconds for your redirect/refresh as a number, such as 0, 5 or 2.5");

// Which of the window's two ways to a command a test takes.
enum class Trigger { Button, MenuItem };

} // namespace

// QtTest runs the private slots as tests in the order they are declared, apart from initTestCase,
// init, cleanup and the _data slots, which it calls at their own times. The tests don't build on
// each other's results, because the window is closed between them.
class GeneratorWindowTest : public QObject {
    Q_OBJECT

private:
    // Set in init and null again after cleanup. The window is not deleted through this pointer; a
    // test that destroys the window has to store the new one here before using the helpers again.
    QWidget* m_window = nullptr;

    // Looks the box up on each call, so it follows m_window when a test replaces the window.
    CrLfTextEdit* output() const { return Control<CrLfTextEdit>(m_window, "txtOutput2"); }

    // Returns after the warnings have been answered, so the caller can check boxes and output
    // straight away. That needs a MessageBoxAnswerer in place beforehand if a warning is possible.
    void create(Trigger trigger)
    {
        switch (trigger) {
        case Trigger::Button:
            QTest::mouseClick(Control<QPushButton>(m_window, "cmdOutput"), Qt::LeftButton);
            return;
        case Trigger::MenuItem:
            // Fires the action directly without opening the menu, so this covers what the command
            // does and not how the menu is operated.
            Control<QAction>(m_window, "mnuCreate")->trigger();
            return;
        }
    }

    // Inside this class the name hides the C library's exit, so an unqualified exit(trigger), also
    // within a lambda, reaches this member.
    void exit(Trigger trigger)
    {
        switch (trigger) {
        case Trigger::Button:
            QTest::mouseClick(Control<QPushButton>(m_window, "cmdReturn"), Qt::LeftButton); // "EXIT"
            return;
        case Trigger::MenuItem:
            Control<QAction>(m_window, "mnuExit")->trigger();
            return;
        }
    }

private slots:
    // Runs once before the first test. The application object already exists by then, because
    // QTEST_MAIN creates it before running the tests.
    void initTestCase() { SetUpApplication(*qApp); }

    // A failed check here keeps the test body from running, so the tests use m_window without a
    // null check of their own.
    void init()
    {
        ShowGeneratorWindow();
        m_window = OpenWindow(GeneratorWindowName);
        QVERIFY(m_window);
        // QApplication::focusWidget() is null while no window of the program is active, and
        // several tests send keys to it or compare it. Without this wait they would depend on how
        // fast the window system is.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // Also runs when a check has failed and returned from the test early, so windows left open
    // there don't reach the next test.
    void cleanup()
    {
        CloseAllWindows();
        m_window = nullptr;
    }

    // Pins the defaults that other tests lean on: the focus in txtTitle, the disabled fields and
    // their preset texts, which come back as tag contents once a box is ticked.
    void opensInItsInitialState()
    {
        QCOMPARE(m_window->windowTitle(), QString::fromUtf8(GeneratorCaption));
        QCOMPARE(QApplication::focusWidget(), Control<QLineEdit>(m_window, "txtTitle"));

        // The client area below the menu bar has its fixed size and place.
        auto* client = static_cast<QMainWindow*>(m_window)->centralWidget();
        QCOMPARE(client->size(), QSize(513, 531));
        QCOMPARE(client->mapToGlobal(QPoint(0, 0)), QPoint(123, 42));

        // Passing the name as the message tells which control failed, as the loop shares a single
        // check.
        for (const char* name :
             {"chkClass", "chkRating", "chkRobots", "chkRevisit", "chkAuthor", "chkReplyTo", "chkCopyright"})
            QVERIFY2(!Control<QCheckBox>(m_window, name)->isChecked(), name);

        const QList<std::pair<const char*, QString>> fields{
            {"cboClass", QStringLiteral("Select Site Classification")},
            {"cboRating", QStringLiteral("Select Site Rating")},
            {"cboRobots", QStringLiteral("Select One Option")},
        };
        for (const auto& [name, text] : fields) {
            QVERIFY2(!Control<QComboBox>(m_window, name)->isEnabled(), name);
            QCOMPARE(Control<QComboBox>(m_window, name)->currentText(), text);
        }
        // The comparison is exact, so the two spaces in the author text count.
        const QList<std::pair<const char*, QString>> edits{
            {"txtRevisit", QStringLiteral("15 days")},
            {"txtAuthor", QStringLiteral("Enter Author's  Name")},
            {"txtReplyTo", QStringLiteral("Enter Reply To Email")},
            {"txtCopyright", QStringLiteral("Enter Copyright Info")},
            {"txtRedirectURL", QStringLiteral("http://")},
            {"txtJavatime", QStringLiteral("0")},
        };
        for (const auto& [name, text] : edits) {
            QVERIFY2(!Control<QLineEdit>(m_window, name)->isEnabled(), name);
            QCOMPARE(Control<QLineEdit>(m_window, name)->text(), text);
        }
        QVERIFY(!Control<QRadioButton>(m_window, "optJava")->isEnabled());
        QVERIFY(!Control<QRadioButton>(m_window, "optMeta")->isEnabled());
        QVERIFY(!Control<QRadioButton>(m_window, "optJava")->isChecked());
        QVERIFY(!Control<QRadioButton>(m_window, "optMeta")->isChecked());
        // A disabled parent would make its children report themselves disabled too. With the group
        // box enabled, the disabled state seen above doesn't come from it.
        QVERIFY(Control<QGroupBox>(m_window, "Frame1")->isEnabled());
        QCOMPARE(Control<QLabel>(m_window, "lblACP")->text(), QStringLiteral("OFF"));
        QCOMPARE(Control<QLabel>(m_window, "lblACP")->palette().color(QPalette::Window), QColor(255, 0, 0));
        QVERIFY(output()->toPlainText().isEmpty());

        // Drop-down lists in their order, first and last entries.
        QCOMPARE(Control<QComboBox>(m_window, "cboClass")->count(), 76);
        QCOMPARE(Control<QComboBox>(m_window, "cboClass")->itemText(4), QStringLiteral("Avaition"));
        // Indexes start at 0, so 75 is the last of the 76 entries.
        QCOMPARE(Control<QComboBox>(m_window, "cboClass")->itemText(75), QStringLiteral("Web Programming"));
        QCOMPARE(Control<QComboBox>(m_window, "cboRating")->itemText(3), QStringLiteral("Safe For Kids"));
        QCOMPARE(Control<QComboBox>(m_window, "cboRobots")->itemText(6), QStringLiteral("NOINDEX, NOFOLLOW"));

        // Menus with their captions and access keys.
        QStringList menus;
        for (QAction* menu : static_cast<QMainWindow*>(m_window)->menuBar()->actions())
            menus << menu->text();
        QCOMPARE(menus, (QStringList{"File", "Help", "About"}));
        // An ampersand in a Qt action's text marks the access key, so "E&xit" answers to x. The
        // three menu titles above are expected without one.
        QCOMPARE(Control<QAction>(m_window, "mnuExit")->text(), QStringLiteral("E&xit"));
        QCOMPARE(Control<QAction>(m_window, "mnuQuobi")->text(), QStringLiteral("#1 &QUOBI"));
    }

    // Starts at txtTitle, which has the focus in a new window, and presses Tab 19 times. The last
    // stop is txtTitle again, which shows that the round closes. Fields that start disabled are
    // missing from the list because Qt skips them. Tab also has to leave the multi-line boxes
    // instead of typing a tab character into them.
    void tabVisitsTheEnabledControlsInOrder()
    {
        const QStringList expected{
            "txtDescription", "txtKeywords", "cmdOutput", "cmdReturn",  "Picture1",     "cmdTitle", "cmdDescription",
            "cmdKeywords",    "txtOutput2",  "chkAuthor", "chkReplyTo", "chkCopyright", "chkClass", "chkRating",
            "chkRobots",      "chkRevisit",  "cmdACPon",  "cmdACPoff",  "txtTitle",
        };
        QStringList visited;
        for (int i = 0; i < expected.size(); ++i) {
            // The key goes to whichever widget has the focus now, so it is asked for anew at each
            // step.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    // Walks just the stretch that the panel changes, starting from chkRevisit. The radio pair
    // counts as one stop, at optJava, which ON has just checked, so the fourth Tab reaches
    // cmdACPon and not optMeta.
    void tabOrderTakesInTheRedirectPanelWhenOn()
    {
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdACPon"), Qt::LeftButton);
        Control<QCheckBox>(m_window, "chkRevisit")->setFocus();
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"txtRedirectURL", "txtJavatime", "optJava", "cmdACPon"}));
    }

    // The byKeyboard column alternates between the rows, so both ways of ticking a box are used,
    // though each box is tried in one way. The tags carry the preset texts, because the test ticks
    // the box and leaves the field as it is.
    void checkBoxEnablesItsFieldForGood_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("class") << "chkClass"
                               << "cboClass"
                               << "<meta name=\"classification\" content=\"Select Site Classification\">" << false;
        QTest::newRow("rating") << "chkRating"
                                << "cboRating"
                                << "<meta name=\"rating\" content=\"Select Site Rating\">" << true;
        QTest::newRow("robots") << "chkRobots"
                                << "cboRobots"
                                << "<meta name=\"robots\" content=\"Select One Option\">" << false;
        QTest::newRow("revisit") << "chkRevisit"
                                 << "txtRevisit"
                                 << "<meta name=\"revisit-after\" content=\"15 days\">" << true;
        QTest::newRow("author") << "chkAuthor"
                                << "txtAuthor"
                                << "<meta name=\"author\" content=\"Enter Author's  Name\">" << false;
        QTest::newRow("reply-to") << "chkReplyTo"
                                  << "txtReplyTo"
                                  << "<meta name=\"reply-to\" content=\"Enter Reply To Email\">" << true;
        QTest::newRow("copyright") << "chkCopyright"
                                   << "txtCopyright"
                                   << "<meta name=\"copyright\" content=\"Enter Copyright Info\">" << false;
    }

    // The tick, and not the enabled state of the field, decides whether a tag is written. In the
    // "revisit" row, ticking enables txtRevisit and Create writes the tag with "15 days"; after
    // unticking, txtRevisit stays enabled but the tag is gone, and Create warns because nothing
    // else was entered.
    void checkBoxEnablesItsFieldForGood()
    {
        QFETCH(QString, check);
        QFETCH(QString, field);
        QFETCH(QString, tag);
        QFETCH(bool, byKeyboard);
        auto* box = Control<QCheckBox>(m_window, qPrintable(check));
        // The field is a combo box in some rows and a line edit in others, so it is held as a
        // plain QWidget, which is enough to ask whether it is enabled.
        QWidget* companion = Control(m_window, qPrintable(field));
        const auto toggle = [&] {
            if (byKeyboard) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
            } else {
                QTest::mouseClick(box, Qt::LeftButton);
            }
        };

        // Stays alive through both presses of Create, so the count at the end covers them
        // together.
        MessageBoxAnswerer answerer;
        toggle();
        QVERIFY(box->isChecked());
        QVERIFY(companion->isEnabled());
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdOutput"), Qt::LeftButton);
        // Searching for the tag with its CR LF also proves that the line ends right after it.
        QVERIFY(output()->crlfText().contains(tag + QStringLiteral("\r\n")));

        toggle();
        QVERIFY(!box->isChecked());
        QVERIFY2(companion->isEnabled(), "unticking leaves the field enabled");
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdOutput"), Qt::LeftButton);
        QVERIFY(!output()->crlfText().contains(tag));
        QCOMPARE(answerer.seen().size(), 1); // the second Create had nothing entered
    }

    // Follows one window through OFF, ON, ON, OFF and ON. ON enables the four controls and checks
    // Java; OFF disables them and clears both radio buttons, but the typed address and seconds
    // survive.
    void redirectPanelOnAndOff()
    {
        auto* on = Control<QPushButton>(m_window, "cmdACPon");
        auto* off = Control<QPushButton>(m_window, "cmdACPoff");
        auto* java = Control<QRadioButton>(m_window, "optJava");
        auto* meta = Control<QRadioButton>(m_window, "optMeta");
        auto* url = Control<QLineEdit>(m_window, "txtRedirectURL");
        auto* seconds = Control<QLineEdit>(m_window, "txtJavatime");
        auto* status = Control<QLabel>(m_window, "lblACP");
        // Each of the four controls must match, so a half-enabled panel fails both panelIs(true)
        // and panelIs(false).
        const auto panelIs = [&](bool enabled) {
            return java->isEnabled() == enabled && meta->isEnabled() == enabled && url->isEnabled() == enabled
                && seconds->isEnabled() == enabled;
        };

        // OFF at start changes nothing.
        QTest::mouseClick(off, Qt::LeftButton);
        QVERIFY(panelIs(false));
        QVERIFY(!java->isChecked() && !meta->isChecked());

        QTest::mouseClick(on, Qt::LeftButton);
        QVERIFY(panelIs(true));
        QVERIFY(java->isChecked() && !meta->isChecked());
        QCOMPARE(status->text(), QStringLiteral("ON"));
        QCOMPARE(status->palette().color(QPalette::Window), QColor(0, 255, 0));
        QCOMPARE(url->text(), QStringLiteral("http://"));

        // ON again selects Java even when the user chose Meta.
        QTest::mouseClick(meta, Qt::LeftButton);
        QVERIFY(meta->isChecked() && !java->isChecked());
        QTest::mouseClick(on, Qt::LeftButton);
        QVERIFY(java->isChecked() && !meta->isChecked());

        url->selectAll();
        QTest::keyClicks(url, QStringLiteral("next.html"));
        seconds->selectAll();
        QTest::keyClicks(seconds, QStringLiteral("5"));
        QTest::mouseClick(off, Qt::LeftButton);
        QVERIFY(panelIs(false));
        // Qt keeps the checked button of an exclusive group checked when it is merely told to
        // uncheck, so having both clear takes more than that from the code behind OFF.
        QVERIFY(!java->isChecked() && !meta->isChecked());
        QCOMPARE(url->text(), QStringLiteral("next.html"));
        QCOMPARE(seconds->text(), QStringLiteral("5"));
        QCOMPARE(status->text(), QStringLiteral("OFF"));
        QCOMPARE(status->palette().color(QPalette::Window), QColor(255, 0, 0));

        QTest::mouseClick(on, Qt::LeftButton);
        QVERIFY(panelIs(true));
        QVERIFY(java->isChecked());
        QCOMPARE(url->text(), QStringLiteral("next.html"));
        QCOMPARE(seconds->text(), QStringLiteral("5"));
    }

    // Four cases for each of the two triggers make eight rows. In "nothing entered, default URL"
    // two boxes are expected in this order, the missing data first and the URL second.
    void createShowsWarningsBeforeTheOutputChanges_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("panelOn");
        QTest::addColumn<bool>("meta");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QStringList>("boxes"); // text|title per box
        QTest::addColumn<QString>("expected");

        const QString app = QString::fromUtf8(DefaultApplicationTitle);
        // The trigger's name goes into the row name, which keeps the names distinct and shows
        // which way failed.
        for (const auto& [trigger, t] : {std::pair{Trigger::Button, "button"}, std::pair{Trigger::MenuItem, "menu"}}) {
            // A null QString compares equal to an empty one, so the last column here means that
            // the output ends up empty and the earlier text is gone.
            QTest::newRow(QByteArray(t) + ": nothing entered, panel off")
                << trigger << QString() << false << false << QStringLiteral("0")
                << QStringList{NoDataText + '|' + NoDataTitle} << QString();
            QTest::newRow(QByteArray(t) + ": nothing entered, default URL")
                << trigger << QString() << true << false << QStringLiteral("0")
                << QStringList{NoDataText + '|' + NoDataTitle, UrlMissingText + '|' + app} << QString();
            QTest::newRow(QByteArray(t) + ": title, meta, default URL")
                << trigger << QStringLiteral("T") << true << true << QStringLiteral("0")
                << QStringList{UrlMissingText + '|' + app} << QStringLiteral("<head>\r\n<title>T</title>\r\n</head>");
            QTest::newRow(QByteArray(t) + ": letters in the seconds box")
                << trigger << QStringLiteral("T") << true << false << QStringLiteral("five")
                << QStringList{SecondsText + '|' + app} << QStringLiteral("<head>\r\n<title>T</title>\r\n</head>");
        }
    }

    // Puts a marker text into the output, presses Create and checks that the marker was still
    // there while each box was open. The new text may replace it only after the last warning.
    void createShowsWarningsBeforeTheOutputChanges()
    {
        QFETCH(Trigger, trigger);
        QFETCH(QString, title);
        QFETCH(bool, panelOn);
        QFETCH(bool, meta);
        QFETCH(QString, seconds);
        QFETCH(QStringList, boxes);
        QFETCH(QString, expected);

        const QString earlier = QStringLiteral("an earlier result");
        output()->setPlainText(earlier);
        // An empty title sends no keys, which leaves the field as untouched as the "nothing
        // entered" rows need it.
        QTest::keyClicks(Control<QLineEdit>(m_window, "txtTitle"), title);
        if (panelOn) {
            QTest::mouseClick(Control<QPushButton>(m_window, "cmdACPon"), Qt::LeftButton);
            if (meta)
                QTest::mouseClick(Control<QRadioButton>(m_window, "optMeta"), Qt::LeftButton);
            Control<QLineEdit>(m_window, "txtJavatime")->setText(seconds);
            // Seconds other than "0" mark the row about the seconds warning. It needs a real
            // address, since the preset one would bring up the URL warning as well.
            if (seconds != QLatin1String("0"))
                Control<QLineEdit>(m_window, "txtRedirectURL")->setText(QStringLiteral("next.html"));
        }

        // The function passed in reads the output while a box is open, and its result comes back
        // as NoteWhileOpen of that box.
        MessageBoxAnswerer answerer([this] { return output()->toPlainText(); });
        create(trigger);

        // A wrong count ends the test here, so the indexing below stays within both lists.
        QCOMPARE(answerer.seen().size(), boxes.size());
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const SeenMessageBox& box = answerer.seen()[i];
            QCOMPARE(box.Text + '|' + box.Title, boxes[i]);
            VERIFY_STEP(VerifyPlainBox(box));
            QCOMPARE(box.NoteWhileOpen, earlier);
        }
        QCOMPARE(output()->crlfText(), expected);
    }

    // Text typed into the output by hand must be gone after Create, which shows that the result
    // replaces the contents and isn't appended.
    void createComposesFromTheWindowAndReplacesTheOutput()
    {
        QTest::keyClicks(Control<QLineEdit>(m_window, "txtTitle"), QStringLiteral("Home"));
        // Ticking comes first because cboRobots is disabled until then, and without the tick no
        // robots tag would be written.
        QTest::mouseClick(Control<QCheckBox>(m_window, "chkRobots"), Qt::LeftButton);
        Control<QComboBox>(m_window, "cboRobots")->setCurrentIndex(1); // picked from the list
        output()->setFocus();
        QTest::keyClicks(output(), QStringLiteral("typed by hand"));

        MessageBoxAnswerer answerer;
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdOutput"), Qt::LeftButton);
        // Three CR LF pairs separate four lines, which is the block count checked below. A CR
        // taken as a break of its own would raise that count.
        const QString expected = QStringLiteral(
            "<head>\r\n<title>Home</title>\r\n<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n</head>");
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(output()->crlfText(), expected);
        // Each CR LF line shows as one line, with no stray characters.
        QCOMPARE(output()->document()->blockCount(), 4);
        QVERIFY(!output()->toPlainText().contains(QLatin1Char('\r')));

        // The menu gives the same.
        output()->clear();
        // The output was emptied just before, so a match can't be left over from the button.
        Control<QAction>(m_window, "mnuCreate")->trigger();
        QCOMPARE(output()->crlfText(), expected);

        // What the user copies is the composed text.
        output()->selectAll();
        output()->copy();
        // toPlainText() holds no CR, yet the clipboard must, so copying has to put the CR LF pairs
        // back.
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    // "Gen" is the start of the entry "General", so a combo box with completion switched on would
    // extend it. By default an editable QComboBox also adds typed text to its list on Return,
    // which the count of 4 rules out.
    void comboBoxesKeepTypedTextAsItIs()
    {
        auto* rating = Control<QComboBox>(m_window, "cboRating");
        QTest::mouseClick(Control<QCheckBox>(m_window, "chkRating"), Qt::LeftButton);
        rating->setFocus();
        rating->lineEdit()->selectAll();
        QTest::keyClicks(rating, QStringLiteral("Gen"));
        QCOMPARE(rating->currentText(), QStringLiteral("Gen")); // not completed to "General"
        QTest::keyClick(rating, Qt::Key_Return);
        QCOMPARE(rating->count(), 4); // not inserted into the list
        QCOMPARE(rating->currentText(), QStringLiteral("Gen"));
        QTest::keyClick(rating, Qt::Key_Tab); // leaving the field changes nothing either
        QCOMPARE(rating->currentText(), QStringLiteral("Gen"));

        MessageBoxAnswerer answerer;
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdOutput"), Qt::LeftButton);
        QVERIFY(output()->crlfText().contains(QStringLiteral("<meta name=\"rating\" content=\"Gen\">\r\n")));

        // Picking an entry replaces the whole text.
        rating->setCurrentIndex(2);
        QCOMPARE(rating->currentText(), QStringLiteral("Restricted"));
    }

    // Return typed in the description lands inside the content attribute, so one tag runs over two
    // lines of output, joined by CR LF like the lines around it.
    void lineBreaksInTheBoxesReachTheTagsAsCrLf()
    {
        auto* description = Control<CrLfTextEdit>(m_window, "txtDescription");
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("line one"));
        QTest::keyClick(description, Qt::Key_Return);
        QTest::keyClicks(description, QStringLiteral("line two"));

        MessageBoxAnswerer answerer;
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdOutput"), Qt::LeftButton);
        QCOMPARE(output()->crlfText(),
                 QStringLiteral("<head>\r\n<meta name=\"description\" content=\"line one\r\nline two\">\r\n</head>"));
    }

    void enterAndEscapePressNoButton()
    {
        output()->setPlainText(QStringLiteral("kept"));
        MessageBoxAnswerer answerer;
        for (const char* name : {"txtTitle", "txtRedirectURL"}) {
            QWidget* field = Control<QWidget>(m_window, name);
            // txtRedirectURL starts disabled, and a disabled widget takes neither focus nor keys.
            // It is enabled directly, since pressing ON would alter the rest of the panel as well.
            field->setEnabled(true);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            // Qt reports the keypad's Enter as a key separate from Return, so both are tried.
            QTest::keyClick(field, Qt::Key_Enter);
            QTest::keyClick(field, Qt::Key_Escape);
        }
        // Gives queued events time to run before the checks that nothing happened. A press of
        // Create would have raised the missing-data warning and emptied the output, and an exit or
        // close would have hidden the window.
        QTest::qWait(50);
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(output()->toPlainText(), QStringLiteral("kept"));
        QVERIFY(m_window->isVisible());
    }

    // Records the place of each widget below the client area, nested ones included because
    // findChildren searches recursively. The client area itself isn't recorded, so it is free to
    // change size.
    void resizingMovesNoControl()
    {
        QHash<QWidget*, QRect> before;
        for (QWidget* child : static_cast<QMainWindow*>(m_window)->centralWidget()->findChildren<QWidget*>())
            before.insert(child, child->geometry());
        m_window->resize(900, 800);
        // The short waits let pending resize and layout events run, which otherwise might move
        // controls only after the comparison.
        QTest::qWait(20);
        m_window->resize(200, 150);
        QTest::qWait(20);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(it.key()->geometry() == it.value(), qPrintable(it.key()->objectName()));
    }

    // The state set up here differs from what a new window or a press of ON gives: optMeta instead
    // of optJava, and the focus in txtKeywords instead of txtTitle. A rebuilt or reset window
    // would therefore show up.
    void showingItAgainChangesNothing()
    {
        QTest::keyClicks(Control<QLineEdit>(m_window, "txtTitle"), QStringLiteral("Kept"));
        QTest::mouseClick(Control<QCheckBox>(m_window, "chkAuthor"), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdACPon"), Qt::LeftButton);
        QTest::mouseClick(Control<QRadioButton>(m_window, "optMeta"), Qt::LeftButton);
        output()->setPlainText(QStringLiteral("kept output"));
        Control<QWidget>(m_window, "txtKeywords")->setFocus();

        ShowGeneratorWindow();
        QCOMPARE(OpenWindow(GeneratorWindowName), m_window);
        QCOMPARE(OpenWindows(GeneratorWindowName).size(), 1);
        QCOMPARE(Control<QLineEdit>(m_window, "txtTitle")->text(), QStringLiteral("Kept"));
        QVERIFY(Control<QCheckBox>(m_window, "chkAuthor")->isChecked());
        QVERIFY(Control<QRadioButton>(m_window, "optMeta")->isChecked());
        QCOMPARE(output()->toPlainText(), QStringLiteral("kept output"));
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>(m_window, "txtKeywords"));
    }

    void closeBoxDiscardsTheWindow()
    {
        QTest::keyClicks(Control<QLineEdit>(m_window, "txtTitle"), QStringLiteral("Gone"));
        QTest::mouseClick(Control<QCheckBox>(m_window, "chkAuthor"), Qt::LeftButton);
        // A QPointer turns null when its object is destroyed, which a raw pointer can't tell.
        // m_window dangles from then on and mustn't be used until it is set again below.
        QPointer<QWidget> old = m_window;
        m_window->close();
        // A deferred deletion normally waits for the event loop to take it up. Delivering these
        // events here makes the window go before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());

        // A window that had merely been hidden would come back with "Gone" in the title and the
        // author box ticked; the checks below expect the defaults.
        ShowGeneratorWindow();
        m_window = OpenWindow(GeneratorWindowName);
        QVERIFY(m_window);
        QVERIFY(Control<QLineEdit>(m_window, "txtTitle")->text().isEmpty());
        QVERIFY(!Control<QCheckBox>(m_window, "chkAuthor")->isChecked());
        QVERIFY(!Control<QLineEdit>(m_window, "txtAuthor")->isEnabled());
    }

    void exitEndsTheProgramAtOnce_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::newRow("EXIT button") << Trigger::Button;
        QTest::newRow("File, Exit") << Trigger::MenuItem;
    }

    void exitEndsTheProgramAtOnce()
    {
        QFETCH(Trigger, trigger);
        // The timer fires once the event loop inside the next call is running, so the exit command
        // reaches a running program; a quit before the loop starts would have no effect. Capturing
        // trigger by reference works because that call blocks while this function's variables are
        // still alive.
        QTimer::singleShot(0, this, [&] { exit(trigger); });
        QCOMPARE(RunProgramUntilItEnds(), 0);
        // topLevelWidgets() lists hidden windows too, so they may still exist as long as none is
        // visible.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    }
};

// Supplies main(), which creates the application and runs the tests. The moc include below is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(GeneratorWindowTest)
#include "generatorwindow_test.moc"
