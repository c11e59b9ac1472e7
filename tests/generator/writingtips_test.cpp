/*
 * Checks that three tips of the generator window, each asked for by a button and by a menu item,
 * come up in a message box with the exact title and text, and that asking changes nothing in the
 * window. The window is shown once and shared by the data rows. Each row fills in some controls,
 * takes a text snapshot of the window, fires its trigger twice, then compares the snapshot with
 * the state noted while each box was open and with the state at the end. The expected wording is
 * spelled out here, so a change of wording in the program makes a row fail.
 */
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "support/messageboxanswerer.h"
#include "support/teststeps.h"
#include "support/windows.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// The tips as the user must read them, word for word.
const char* const TitleTip = "Your title should be short, brief, and relevant to the point or topic of your webpage. "
                             "Keep it under 77 characters to be effective with most search engines. Also, try to "
                             "convey the idea of the webpage in this title tag. And, the main idea or topic of this "
                             "webpage should be relevant to people using the search engines and looking for the topic "
                             "or subject your webpage consist of. Those looking for such subject or topic should "
                             "easily be able to find it based upon what you enter into the title of this webpage. "
                             "Simply, what is the major theme of this webpage? Who do you want to find this webpage, "
                             "someone looking for the real content of this webpage is about. Well, if the webpage is "
                             "about your company name, contact info, then put your company name here. If it's about a "
                             "feature of your new widget, then put the main features here. If it's about your "
                             "services, put the main servies here! The goal is to make your title 100% relevant to "
                             "what this webpage it all about. Simply!Truthfully!";
const char* const DescriptionTip =
    "Your description should be a short summary about this webpage. And relevant to the "
    "general topic of this webpage. Keep it around 200 characters to be effective with most "
    "search engines. Also, sprinkle keywords into summary which are most relevant to website. "
    "Describe this webpage in a few sentences, mentioning the main keywords, main emphasis of "
    "what it is about. People using the search engines and looking such topics or subjects "
    "should be enticed to view this webpage. Those looking for such subject or topic should "
    "want to check out this webpage because you have what they are looking for. Simply, what "
    "is the major theme of this webpage? And, what spark of information can you convey in "
    "only a few sentences that highlights the main ideas, and relevant topic about this "
    "webpage? You want the description to contain the top one to three main keywords which "
    "will entice a viewer of this description to come to this webpage. Goal: Write short "
    "advertisement with a punch.";
const char* const KeywordTip =
    "Your Keywords should be the top 2 - 5 main subjects of what this webpage it really "
    "about. What is the main content of this website? Well, put these topics, subjects, and "
    "ideas here. The concept is to put the fewest most revelant words here..(Hence "
    "KEYWORDS)..that really convey the topic of this webpage. Face the facts, you want people "
    "who search for a specific thing to find that specific thing. What are the most specific "
    "things about this webpage? Well, you should have at least one or two of the most "
    "specific keywords in your title and description. Now, in this tag, you want to list "
    "those keywords, individually, and here. Again, this it the place to put the most "
    "relevant words that signify what is main in your webpage content. Hey, what do you mean "
    "to prove by having this webpage? Specifically...what is the reason for this website, and "
    "if someone searches for something, do you want them to find this webpage. Then put the "
    "top terms just as in the tile and description";

// The two ways to ask for a tip.
enum class Trigger { Button, MenuItem };

// Everything the user can change in the generator window, as one text.
QString WindowState(QWidget* window)
{
    // Each control adds one "name=value" line, so a failed comparison shows which control changed.
    // The children come in the same order as long as none is added, removed or restacked, which
    // lets two snapshots be compared as plain text.
    QStringList state;
    // For line edits the enabled state counts too: txtTitle holding Home gives "txtTitle=Home", or
    // "txtTitle=Home (disabled)" when it can't be edited.
    for (auto* edit : window->findChildren<QLineEdit*>())
        state << edit->objectName() + '=' + edit->text() + (edit->isEnabled() ? "" : " (disabled)");
    for (auto* box : window->findChildren<QPlainTextEdit*>())
        state << box->objectName() + '=' + box->toPlainText();
    // QAbstractButton covers push buttons as well as check boxes. A button that is not checked
    // still adds its name.
    for (auto* check : window->findChildren<QAbstractButton*>())
        state << check->objectName() + (check->isChecked() ? " checked" : "");
    return state.join('\n');
}
} // namespace

class WritingTipsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first row. If a check fails here, Qt Test skips the rows, which need
    // the open window.
    void initTestCase()
    {
        SetUpApplication(*qApp);
        ShowGeneratorWindow();
        QVERIFY(QTest::qWaitForWindowExposed(OpenWindow(GeneratorWindowName)));
    }

    void eachTriggerShowsItsTipAndChangesNothing_data()
    {
        // The values of a row must be streamed in the order of these columns, and QFETCH finds
        // them by the same names and types.
        QTest::addColumn<Trigger>("kind");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        const QList<std::tuple<const char*, const char*, const char*, const char*, int>> tips{
            {"cmdTitle", "mnuTitle", "#1 QUOBI TITLE SECRETS", TitleTip, 988},
            {"cmdDescription", "mnuDescription", "#1 QUOBI DESCRIPTION SECRETS", DescriptionTip, 974},
            {"cmdKeywords", "mnuKeyword", "#1 QUOBI KEYWORD SECRETS", KeywordTip, 980},
        };
        for (const auto& [button, item, title, text, length] : tips) {
            // The button's row and the menu item's row share title, text and length, so both are
            // held to the same tip: three tips give six rows. The row is tagged with the control's
            // name, which is also what the test looks up. The C strings are stored as QString, as
            // their columns require.
            QTest::newRow(button) << Trigger::Button << button << title << text << length;
            QTest::newRow(item) << Trigger::MenuItem << item << title << text << length;
        }
    }

    void eachTriggerShowsItsTipAndChangesNothing()
    {
        QFETCH(Trigger, kind);
        QFETCH(QString, trigger);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, length);
        // The tip's known length guards the copy of its text above against a
        // slip of transcription.
        QCOMPARE(text.size(), length);
        QWidget* window = OpenWindow(GeneratorWindowName);
        QVERIFY(window);

        // A window with something in it, so a change would show.
        Control<QLineEdit>(window, "txtTitle")->setText(QStringLiteral("Home"));
        Control<QPlainTextEdit>(window, "txtOutput2")->setPlainText(QStringLiteral("<head>"));
        // Setting the texts gives the same result in each row, but a click toggles the box, so its
        // state can differ from row to row. The snapshot must therefore be taken after this line,
        // not once for the whole test.
        Control<QCheckBox>(window, "chkAuthor")->click();
        const QString before = WindowState(window);

        // Made before the first trigger and kept for both rounds, so that one list collects both
        // boxes. The callback reads the window afresh at each call; its result is compared below
        // as NoteWhileOpen.
        MessageBoxAnswerer answerer([window] { return WindowState(window); });
        for (int time = 0; time < 2; ++time) { // asked twice, the same box twice
            switch (kind) {
            case Trigger::Button:
                // A real mouse click at the button's centre, whereas the menu item's action is
                // triggered directly, without opening the menu. The pointer from qPrintable lives
                // until the end of the statement, which is long enough for the lookup.
                QTest::mouseClick(Control<QPushButton>(window, qPrintable(trigger)), Qt::LeftButton);
                break;
            case Trigger::MenuItem:
                Control<QAction>(window, qPrintable(trigger))->trigger();
                break;
            }
        }

        // One box for each round: a trigger that does nothing, or brings up a second box, fails
        // here before the contents are compared.
        QCOMPARE(answerer.seen().size(), 2);
        for (const SeenMessageBox& box : answerer.seen()) {
            QCOMPARE(box.Title, title);
            QCOMPARE(box.Text, text);
            VERIFY_STEP(VerifyPlainBox(box));
            // Catches a change made before or during the box even if it is undone afterwards; the
            // comparison after the loop catches one that stays.
            QCOMPARE(box.NoteWhileOpen, before);
        }
        QCOMPARE(WindowState(window), before);
    }
};

// Creates the application object before running the slots, so qApp is valid in initTestCase.
QTEST_MAIN(WritingTipsTest)
#include "writingtips_test.moc"
