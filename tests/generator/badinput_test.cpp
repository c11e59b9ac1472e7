// The generator window with input no one should type, but someone will.
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "support/messageboxanswerer.h"
#include "support/windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <tuple>

namespace {
const QString SecondsWarning =
    QStringLiteral("Please enter the number of seconds for your redirect/refresh as a number, such as 0, 5 or 2.5");

// The redirect panel as the user leaves it before Create.
enum class Panel { Off, Java, Meta };

} // namespace

// Qt Test runs init() before each test function and data row and cleanup() after it, so no text,
// tick or panel state carries over from one row to the next. Each test fills the controls through
// m_window, builds a MessageBoxAnswerer, presses Create and then compares the boxes seen and the
// output text.
class BadInputTest : public QObject {
    Q_OBJECT

    QWidget* m_window = nullptr;

    CrLfTextEdit* output() const { return Control<CrLfTextEdit>(m_window, "txtOutput2"); }
    // The click is delivered before mouseClick returns, so callers can read output() on the next
    // line. A message box raised by Create comes up inside this call.
    void create() { QTest::mouseClick(Control<QPushButton>(m_window, "cmdOutput"), Qt::LeftButton); }

private slots:
    void initTestCase() { SetUpApplication(*qApp); }

    void init()
    {
        ShowGeneratorWindow();
        m_window = OpenWindow(GeneratorWindowName);
        // A failed check here makes Qt Test skip the test function, which would otherwise look up
        // controls through a null window.
        QVERIFY(m_window);
    }

    // Runs after a failed test too, so a check that returns early leaves no window open for the
    // next row.
    void cleanup() { CloseAllWindows(); }

    // Six unreadable texts, each with the panel off, on Java and on Meta, make 18 rows; two
    // readable ones with blanks around the number bring them to 20.
    void anySecondsTextIsSafe_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<Panel>("panel");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("expected");

        // "1e3" counts as unreadable although it is a number in exponent form, and 400 nines are
        // beyond the range of a double, which ends near 1.8e308. Blanks alone and an empty box
        // must warn as well.
        const QList<QString> unreadable{
            QStringLiteral("five"), QStringLiteral("   "),          QStringLiteral("1e3"),
            QStringLiteral("-"),    QString(400, QLatin1Char('9')), QString(),
        };
        // An unreadable number drops the redirect and says so; with the panel
        // off it plays no part.
        const QString titleOnly = QStringLiteral("<head>\r\n<title>T</title>\r\n</head>");
        for (const QString& seconds : unreadable) {
            // Keeps the row names short: the 400 nines appear as twelve. newRow() takes a char
            // pointer, hence the conversion to bytes.
            const QByteArray name = seconds.left(12).toUtf8();
            QTest::newRow("off: " + name) << seconds << Panel::Off << false << titleOnly;
            QTest::newRow("java: " + name) << seconds << Panel::Java << true << titleOnly;
            QTest::newRow("meta: " + name) << seconds << Panel::Meta << true << titleOnly;
        }
        // The Java redirect trims the text and turns seconds into milliseconds: " 2.5 " becomes
        // 2.5, times 1000 gives "2500".
        QTest::newRow("java: blanks around")
            << QStringLiteral(" 2.5 ") << Panel::Java << false
            << QStringLiteral("<head>\r\n<title>T</title>\r\n<script language=\"javascript\">\r\n"
                              "setTimeout(\"location.href=('next.html')\", \"2500\");\r\n</script>\r\n</head>");
        // The Meta redirect writes the text itself, so both blanks stay inside the content value.
        QTest::newRow("meta: as typed")
            << QStringLiteral(" 2.5 ") << Panel::Meta << false
            << QStringLiteral("<head>\r\n<title>T</title>\r\n"
                              "<meta HTTP-EQUIV=\"REFRESH\" content=\" 2.5 ; URL=next.html\">\r\n</head>");
    }

    void anySecondsTextIsSafe()
    {
        QFETCH(QString, seconds);
        QFETCH(Panel, panel);
        QFETCH(bool, warned);
        QFETCH(QString, expected);

        // With a title entered, the number of seconds is the one thing left that can raise a
        // warning.
        Control<QLineEdit>(m_window, "txtTitle")->setText(QStringLiteral("T"));
        // The panel goes on for the Off rows too. Switching it off afterwards tests a panel that
        // still holds a URL and a bad number, not one that was left alone.
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdACPon"), Qt::LeftButton);
        Control<QLineEdit>(m_window, "txtRedirectURL")->setText(QStringLiteral("next.html"));
        Control<QLineEdit>(m_window, "txtJavatime")->setText(seconds);
        switch (panel) {
        case Panel::Off:
            QTest::mouseClick(Control<QPushButton>(m_window, "cmdACPoff"), Qt::LeftButton);
            break;
        case Panel::Java: // selected when the panel went on
            break;
        case Panel::Meta:
            QTest::mouseClick(Control<QRadioButton>(m_window, "optMeta"), Qt::LeftButton);
            break;
        }

        // Must exist before create(): the box opens while the click is being handled, and the test
        // could not answer it after that.
        MessageBoxAnswerer answerer;
        create();
        // Compared before first() is called. QCOMPARE leaves the function on failure, so an empty
        // list is not read.
        QCOMPARE(answerer.seen().size(), warned ? 1 : 0);
        if (warned)
            QCOMPARE(answerer.seen().first().Text, SecondsWarning);
        // The expected texts are written with \r\n; toPlainText() would give bare line feeds and
        // match none of them.
        QCOMPARE(output()->crlfText(), expected);
        QCOMPARE(Control<QLineEdit>(m_window, "txtJavatime")->text(), seconds); // the box keeps what was typed
    }

    void unusualCharactersPassThroughUnchanged()
    {
        // Control characters, right-to-left text, emoji beyond the BMP, a NUL.
        const QString odd =
            QStringLiteral("a\u0001\u0007\u001b b \u05E9\u05DC\u05D5\u05DD \u202E\u0645\u0631\u062D\u0628\u0627 ")
            + QChar(0) + QStringLiteral(" \U0001F600\U0001F468\u200D\U0001F469 z");
        Control<QLineEdit>(m_window, "txtTitle")->setText(odd);
        // The odd text holds no line break, so setPlainText() is enough here and no line ending
        // can change on the way.
        Control<CrLfTextEdit>(m_window, "txtDescription")->setPlainText(odd);
        Control<CrLfTextEdit>(m_window, "txtKeywords")->setPlainText(odd);
        // One click ticks a box that starts unticked. A second click would untick it, and its tag
        // would be missing below.
        for (const char* check :
             {"chkClass", "chkRating", "chkRobots", "chkRevisit", "chkAuthor", "chkReplyTo", "chkCopyright"})
            QTest::mouseClick(Control<QCheckBox>(m_window, check), Qt::LeftButton);
        // setEditText() puts in a value that is not an entry of the list, as a user does by typing
        // over it.
        for (const char* combo : {"cboClass", "cboRating", "cboRobots"})
            Control<QComboBox>(m_window, combo)->setEditText(odd);
        for (const char* edit : {"txtRevisit", "txtAuthor", "txtReplyTo", "txtCopyright"})
            Control<QLineEdit>(m_window, edit)->setText(odd);
        // ON also selects Java, and the seconds stay at their readable default "0", so no warning
        // is due.
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdACPon"), Qt::LeftButton);
        Control<QLineEdit>(m_window, "txtRedirectURL")->setText(odd);

        MessageBoxAnswerer answerer;
        create();
        QVERIFY(answerer.seen().isEmpty());
        const QString text = output()->crlfText();
        // The part shared by the nine meta tags. With "rating" in front it reads <meta
        // name="rating" content="...">, with the odd text unescaped between the quotes.
        const QString tag = QStringLiteral("\" content=\"") + odd + QStringLiteral("\">\r\n");
        for (const char* name : {"revisit-after", "robots", "description", "keywords", "classification", "rating",
                                 "author", "reply-to", "copyright"})
            QVERIFY2(text.contains(QStringLiteral("<meta name=\"") + QLatin1String(name) + tag), name);
        QVERIFY(text.contains(QStringLiteral("<title>") + odd + QStringLiteral("</title>\r\n")));
        QVERIFY(text.contains(QStringLiteral("location.href=('") + odd + QStringLiteral("')")));
    }

    void createPressedManyTimesGivesTheSameOutput()
    {
        Control<QLineEdit>(m_window, "txtTitle")->setText(QStringLiteral("Home"));
        MessageBoxAnswerer answerer;
        create();
        const QString first = output()->crlfText();
        // Even rounds go through the menu and odd ones through the button, 150 each. Output that
        // was appended to, or a difference between the two ways in, would show against the first
        // result.
        for (int i = 0; i < 300; ++i) {
            if (i % 2)
                create();
            else
                Control<QAction>(m_window, "mnuCreate")->trigger();
        }
        QCOMPARE(output()->crlfText(), first);
        QVERIFY(answerer.seen().isEmpty());
    }

    void exitWhileAWarningBoxIsOpenEndsEverything()
    {
        // Nothing entered and the default URL: two warnings would follow.
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdACPon"), Qt::LeftButton);
        // A marker: if Create went on after the exit, it would write over this text.
        output()->setPlainText(QStringLiteral("earlier"));
        QAction* exitItem = Control<QAction>(m_window, "mnuExit");
        // The answerer runs this function while the box is open, so the exit is triggered from
        // inside create(), before that call has returned.
        MessageBoxAnswerer answerer([exitItem] {
            exitItem->trigger();
            return QString();
        });
        // Queued rather than called, so that create() runs once RunProgramUntilItEnds() is
        // handling events. Called directly, the box would open before the program's loop had
        // started.
        QTimer::singleShot(0, this, [this] { create(); });
        QCOMPARE(RunProgramUntilItEnds(), 0);

        QCOMPARE(answerer.seen().size(), 1); // the second box never showed
        QCOMPARE(output()->toPlainText(), QStringLiteral("earlier"));
        // m_window is read after the exit, so the test relies on the window being hidden and not
        // destroyed by then.
        QVERIFY(!m_window->isVisible());
    }

    // The single-line boxes, editable lists included, take more than a line
    // edit's usual limit of 32,767 characters, pasted and typed on, and the
    // output carries all of it.
    void singleLineBoxesHaveNoLengthLimit_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("enabler"); // the button that enables the box, if any
        QTest::addColumn<QString>("before");  // what the output holds around the text
        QTest::addColumn<QString>("after");

        // String literals streamed into a row are stored as QString, which is why they fit the
        // QString columns.
        QTest::newRow("txtTitle") << "txtTitle" << QString() << "<title>"
                                  << "</title>\r\n";
        const QList<std::tuple<const char*, const char*, const char*>> tags{
            {"cboClass", "chkClass", "classification"},    {"cboRating", "chkRating", "rating"},
            {"cboRobots", "chkRobots", "robots"},          {"txtRevisit", "chkRevisit", "revisit-after"},
            {"txtAuthor", "chkAuthor", "author"},          {"txtReplyTo", "chkReplyTo", "reply-to"},
            {"txtCopyright", "chkCopyright", "copyright"},
        };
        for (const auto& [box, check, name] : tags)
            QTest::newRow(box) << box << check << QStringLiteral("<meta name=\"%1\" content=\"").arg(name) << "\">\r\n";
        QTest::newRow("txtRedirectURL") << "txtRedirectURL"
                                        << "cmdACPon"
                                        << "location.href=('"
                                        << "')";
    }

    void singleLineBoxesHaveNoLengthLimit()
    {
        QFETCH(QString, box);
        QFETCH(QString, enabler);
        QFETCH(QString, before);
        QFETCH(QString, after);

        Control<QLineEdit>(m_window, "txtTitle")->setText(QStringLiteral("T")); // so that no warning comes
        // QAbstractButton covers both kinds of enabler: the check boxes and the ON push button.
        if (!enabler.isEmpty())
            QTest::mouseClick(Control<QAbstractButton>(m_window, qPrintable(enabler)), Qt::LeftButton);
        // An editable list keeps its text in a line edit of its own, and that inner box is the one
        // whose limit is tested.
        QLineEdit* edit = box.startsWith(QLatin1String("cbo"))
            ? Control<QComboBox>(m_window, qPrintable(box))->lineEdit()
            : Control<QLineEdit>(m_window, qPrintable(box));

        QString pasted;
        // Ten digits a round reach exactly 40,000 after 4,000 rounds, past the 32,767 limit.
        while (pasted.size() < 40000)
            pasted += QStringLiteral("0123456789");
        QGuiApplication::clipboard()->setText(pasted);
        edit->setFocus();
        edit->selectAll();
        edit->paste();
        QTest::keyClicks(edit, QStringLiteral("end"));
        const QString typed = pasted + QStringLiteral("end");
        // 40,003 characters are due. Checking the box before Create tells text cut off on entry
        // from text lost on the way to the output.
        QCOMPARE(edit->text().size(), typed.size());

        MessageBoxAnswerer answerer;
        create();
        QVERIFY(answerer.seen().isEmpty());
        // Not QCOMPARE: it would print the 40,000 characters on failure.
        QVERIFY2(output()->crlfText().contains(before + typed + after), "the output lacks the whole text");
    }

    void sixteenMebibytesPastedIntoTheDescription()
    {
        const QString chunk = QStringLiteral("tag soup & <b>\"quotes\"</b> ");
        QString big;
        big.reserve(16 * 1024 * 1024);
        while (big.size() < 16 * 1024 * 1024)
            big += chunk;
        // The chunk has 27 characters, so the loop overshoots; the cut leaves exactly 16,777,216,
        // the last chunk ending after "tag soup &".
        big.truncate(16 * 1024 * 1024);

        QGuiApplication::clipboard()->setText(big);
        auto* description = Control<CrLfTextEdit>(m_window, "txtDescription");
        description->setFocus();
        description->paste();
        // The chunk has no line break, so the lengths can be compared directly.
        QCOMPARE(description->toPlainText().size(), big.size());

        MessageBoxAnswerer answerer;
        create();
        QVERIFY(answerer.seen().isEmpty());
        // The description is the one field filled, so the block holds no title line. The
        // ampersand, angle brackets and quotes are expected unescaped.
        const QString expected =
            QStringLiteral("<head>\r\n<meta name=\"description\" content=\"") + big + QStringLiteral("\">\r\n</head>");
        const QString text = output()->crlfText();
        // Compared first because two lengths are readable in a failure message, while the texts
        // are not.
        QCOMPARE(text.size(), expected.size());
        QVERIFY(text == expected); // not QCOMPARE: it would print 16 MiB on failure

        // The window is still there to use.
        QTest::keyClicks(Control<QLineEdit>(m_window, "txtTitle"), QStringLiteral("ok"));
        QCOMPARE(Control<QLineEdit>(m_window, "txtTitle")->text(), QStringLiteral("ok"));
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdACPon"), Qt::LeftButton);
        QVERIFY(Control<QRadioButton>(m_window, "optJava")->isChecked());
    }
};

// Creates the QApplication that qApp refers to in initTestCase(). The .moc include below is needed
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(BadInputTest)
#include "badinput_test.moc"
