// The generator window with input no one should type, but someone will.
#include "common/application.h"
#include "common/crlftextedit.h"
#include "generator/generatorwindow.h"
#include "support/modalboxes.h"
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
const QString SecondsWarning = QStringLiteral(
    "Please enter the number of seconds for your redirect/refresh as a number, such as 0, 5 or 2.5");

} // namespace

class BadInputTest : public QObject {
    Q_OBJECT

    QWidget* m_window = nullptr;

    template <typename T>
    T* control(const char* name) const
    {
        return Control<T>(m_window, name);
    }

    CrLfTextEdit* output() const { return control<CrLfTextEdit>("txtOutput2"); }
    void create() { QTest::mouseClick(control<QPushButton>("cmdOutput"), Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        SetUpApplication(*qApp);
    }

    void init()
    {
        ShowGeneratorWindow();
        m_window = OpenWindow(QStringLiteral("frmMetaAdvancedNew"));
        QVERIFY(m_window);
    }

    void cleanup()
    {
        CloseAllWindows();
    }

    void anySecondsTextIsSafe_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("panel"); // off, java or meta
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("expected");

        const QList<QString> unreadable{
            QStringLiteral("five"), QStringLiteral("   "), QStringLiteral("1e3"), QStringLiteral("-"),
            QString(400, QLatin1Char('9')), QString(),
        };
        // An unreadable number drops the redirect and says so; with the panel
        // off it plays no part.
        const QString titleOnly = QStringLiteral("<head>\r\n<title>T</title>\r\n</head>");
        for (const QString& seconds : unreadable) {
            const QByteArray name = seconds.left(12).toUtf8();
            QTest::newRow("off: " + name) << seconds << "off" << false << titleOnly;
            QTest::newRow("java: " + name) << seconds << "java" << true << titleOnly;
            QTest::newRow("meta: " + name) << seconds << "meta" << true << titleOnly;
        }
        QTest::newRow("java: blanks around")
            << QStringLiteral(" 2.5 ") << "java" << false
            << QStringLiteral("<head>\r\n<title>T</title>\r\n<script language=\"javascript\">\r\n"
                              "setTimeout(\"location.href=('next.html')\", \"2500\");\r\n</script>\r\n</head>");
        QTest::newRow("meta: as typed")
            << QStringLiteral(" 2.5 ") << "meta" << false
            << QStringLiteral("<head>\r\n<title>T</title>\r\n"
                              "<meta HTTP-EQUIV=\"REFRESH\" content=\" 2.5 ; URL=next.html\">\r\n</head>");
    }

    void anySecondsTextIsSafe()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, panel);
        QFETCH(bool, warned);
        QFETCH(QString, expected);

        control<QLineEdit>("txtTitle")->setText(QStringLiteral("T"));
        QTest::mouseClick(control<QPushButton>("cmdACPon"), Qt::LeftButton);
        control<QLineEdit>("txtRedirectURL")->setText(QStringLiteral("next.html"));
        control<QLineEdit>("txtJavatime")->setText(seconds);
        if (panel == QLatin1String("meta"))
            QTest::mouseClick(control<QRadioButton>("optMeta"), Qt::LeftButton);
        if (panel == QLatin1String("off"))
            QTest::mouseClick(control<QPushButton>("cmdACPoff"), Qt::LeftButton);

        MessageBoxAnswerer answerer;
        create();
        QCOMPARE(answerer.seen().size(), warned ? 1 : 0);
        if (warned)
            QCOMPARE(answerer.seen().first().text, SecondsWarning);
        QCOMPARE(output()->crlfText(), expected);
        QCOMPARE(control<QLineEdit>("txtJavatime")->text(), seconds); // the box keeps what was typed
    }

    void unusualCharactersPassThroughUnchanged()
    {
        // Control characters, right-to-left text, emoji beyond the BMP, a NUL.
        const QString odd = QStringLiteral("a\u0001\u0007\u001b b \u05E9\u05DC\u05D5\u05DD \u202E\u0645\u0631\u062D\u0628\u0627 ")
            + QChar(0) + QStringLiteral(" \U0001F600\U0001F468\u200D\U0001F469 z");
        control<QLineEdit>("txtTitle")->setText(odd);
        control<CrLfTextEdit>("txtDescription")->setPlainText(odd);
        control<CrLfTextEdit>("txtKeywords")->setPlainText(odd);
        for (const char* check : {"chkClass", "chkRating", "chkRobots", "chkRevisit", "chkAuthor", "chkReplyTo", "chkCopyright"})
            QTest::mouseClick(control<QCheckBox>(check), Qt::LeftButton);
        for (const char* combo : {"cboClass", "cboRating", "cboRobots"})
            control<QComboBox>(combo)->setEditText(odd);
        for (const char* edit : {"txtRevisit", "txtAuthor", "txtReplyTo", "txtCopyright"})
            control<QLineEdit>(edit)->setText(odd);
        QTest::mouseClick(control<QPushButton>("cmdACPon"), Qt::LeftButton);
        control<QLineEdit>("txtRedirectURL")->setText(odd);

        MessageBoxAnswerer answerer;
        create();
        QVERIFY(answerer.seen().isEmpty());
        const QString text = output()->crlfText();
        const QString tag = QStringLiteral("\" content=\"") + odd + QStringLiteral("\">\r\n");
        for (const char* name : {"revisit-after", "robots", "description", "keywords", "classification", "rating",
                                 "author", "reply-to", "copyright"})
            QVERIFY2(text.contains(QStringLiteral("<meta name=\"") + QLatin1String(name) + tag), name);
        QVERIFY(text.contains(QStringLiteral("<title>") + odd + QStringLiteral("</title>\r\n")));
        QVERIFY(text.contains(QStringLiteral("location.href=('") + odd + QStringLiteral("')")));
    }

    void createPressedManyTimesGivesTheSameOutput()
    {
        control<QLineEdit>("txtTitle")->setText(QStringLiteral("Home"));
        MessageBoxAnswerer answerer;
        create();
        const QString first = output()->crlfText();
        for (int i = 0; i < 300; ++i) {
            if (i % 2)
                create();
            else
                control<QAction>("mnuCreate")->trigger();
        }
        QCOMPARE(output()->crlfText(), first);
        QVERIFY(answerer.seen().isEmpty());
    }

    void exitWhileAWarningBoxIsOpenEndsEverything()
    {
        // Nothing entered and the default URL: two warnings would follow.
        QTest::mouseClick(control<QPushButton>("cmdACPon"), Qt::LeftButton);
        output()->setPlainText(QStringLiteral("earlier"));
        QAction* exitItem = control<QAction>("mnuExit");
        MessageBoxAnswerer answerer([exitItem] {
            exitItem->trigger();
            return QString();
        });
        QTimer::singleShot(0, this, [this] { create(); });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0);

        QCOMPARE(answerer.seen().size(), 1); // the second box never showed
        QCOMPARE(output()->toPlainText(), QStringLiteral("earlier"));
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

        QTest::newRow("txtTitle") << "txtTitle" << QString() << "<title>" << "</title>\r\n";
        const QList<std::tuple<const char*, const char*, const char*>> tags{
            {"cboClass", "chkClass", "classification"},
            {"cboRating", "chkRating", "rating"},
            {"cboRobots", "chkRobots", "robots"},
            {"txtRevisit", "chkRevisit", "revisit-after"},
            {"txtAuthor", "chkAuthor", "author"},
            {"txtReplyTo", "chkReplyTo", "reply-to"},
            {"txtCopyright", "chkCopyright", "copyright"},
        };
        for (const auto& [box, check, name] : tags)
            QTest::newRow(box) << box << check << QStringLiteral("<meta name=\"%1\" content=\"").arg(name)
                               << "\">\r\n";
        QTest::newRow("txtRedirectURL") << "txtRedirectURL" << "cmdACPon" << "location.href=('" << "')";
    }

    void singleLineBoxesHaveNoLengthLimit()
    {
        QFETCH(QString, box);
        QFETCH(QString, enabler);
        QFETCH(QString, before);
        QFETCH(QString, after);

        control<QLineEdit>("txtTitle")->setText(QStringLiteral("T")); // so that no warning comes
        if (!enabler.isEmpty())
            QTest::mouseClick(control<QAbstractButton>(qPrintable(enabler)), Qt::LeftButton);
        QLineEdit* edit = box.startsWith(QLatin1String("cbo"))
            ? control<QComboBox>(qPrintable(box))->lineEdit()
            : control<QLineEdit>(qPrintable(box));

        QString pasted;
        while (pasted.size() < 40000)
            pasted += QStringLiteral("0123456789");
        QGuiApplication::clipboard()->setText(pasted);
        edit->setFocus();
        edit->selectAll();
        edit->paste();
        QTest::keyClicks(edit, QStringLiteral("end"));
        const QString typed = pasted + QStringLiteral("end");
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
        big.truncate(16 * 1024 * 1024);

        QGuiApplication::clipboard()->setText(big);
        auto* description = control<CrLfTextEdit>("txtDescription");
        description->setFocus();
        description->paste();
        QCOMPARE(description->toPlainText().size(), big.size());

        MessageBoxAnswerer answerer;
        create();
        QVERIFY(answerer.seen().isEmpty());
        const QString expected = QStringLiteral("<head>\r\n<meta name=\"description\" content=\"") + big
            + QStringLiteral("\">\r\n</head>");
        const QString text = output()->crlfText();
        QCOMPARE(text.size(), expected.size());
        QVERIFY(text == expected); // not QCOMPARE: it would print 16 MiB on failure

        // The window is still there to use.
        QTest::keyClicks(control<QLineEdit>("txtTitle"), QStringLiteral("ok"));
        QCOMPARE(control<QLineEdit>("txtTitle")->text(), QStringLiteral("ok"));
        QTest::mouseClick(control<QPushButton>("cmdACPon"), Qt::LeftButton);
        QVERIFY(control<QRadioButton>("optJava")->isChecked());
    }
};

QTEST_MAIN(BadInputTest)
#include "badinput_test.moc"
