#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "support/modalboxes.h"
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
const QString NoDataText = QStringLiteral("Please enter data for one or more meta tags.");
const QString NoDataTitle = QStringLiteral("ERROR - DATA ENTRY NEEDED");
const QString UrlMissingText = QStringLiteral("Please enter a URL or Webpage for your redirect/refresh meta tag");
const QString SecondsText = QStringLiteral(
    "Please enter the number of seconds for your redirect/refresh as a number, such as 0, 5 or 2.5");

} // namespace

class GeneratorWindowTest : public QObject {
    Q_OBJECT

private:
    QWidget* m_window = nullptr;

    template <typename T>
    T* control(const char* name) const
    {
        return Control<T>(m_window, name);
    }

    CrLfTextEdit* output() const { return control<CrLfTextEdit>("txtOutput2"); }

    void clickCreate(const QString& trigger)
    {
        if (trigger == QLatin1String("button"))
            QTest::mouseClick(control<QPushButton>("cmdOutput"), Qt::LeftButton);
        else
            control<QAction>("mnuCreate")->trigger();
    }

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
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanup()
    {
        CloseAllWindows();
        m_window = nullptr;
    }

    void opensInItsInitialState()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("#1 QUOBI Meta Tag Generator"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("txtTitle"));

        // The client area below the menu bar has its fixed size and place.
        auto* client = static_cast<QMainWindow*>(m_window)->centralWidget();
        QCOMPARE(client->size(), QSize(513, 531));
        QCOMPARE(client->mapToGlobal(QPoint(0, 0)), QPoint(123, 42));

        for (const char* name : {"chkClass", "chkRating", "chkRobots", "chkRevisit", "chkAuthor", "chkReplyTo", "chkCopyright"})
            QVERIFY2(!control<QCheckBox>(name)->isChecked(), name);

        const QList<std::pair<const char*, QString>> fields{
            {"cboClass", QStringLiteral("Select Site Classification")},
            {"cboRating", QStringLiteral("Select Site Rating")},
            {"cboRobots", QStringLiteral("Select One Option")},
        };
        for (const auto& [name, text] : fields) {
            QVERIFY2(!control<QComboBox>(name)->isEnabled(), name);
            QCOMPARE(control<QComboBox>(name)->currentText(), text);
        }
        const QList<std::pair<const char*, QString>> edits{
            {"txtRevisit", QStringLiteral("15 days")},
            {"txtAuthor", QStringLiteral("Enter Author's  Name")},
            {"txtReplyTo", QStringLiteral("Enter Reply To Email")},
            {"txtCopyright", QStringLiteral("Enter Copyright Info")},
            {"txtRedirectURL", QStringLiteral("http://")},
            {"txtJavatime", QStringLiteral("0")},
        };
        for (const auto& [name, text] : edits) {
            QVERIFY2(!control<QLineEdit>(name)->isEnabled(), name);
            QCOMPARE(control<QLineEdit>(name)->text(), text);
        }
        QVERIFY(!control<QRadioButton>("optJava")->isEnabled());
        QVERIFY(!control<QRadioButton>("optMeta")->isEnabled());
        QVERIFY(!control<QRadioButton>("optJava")->isChecked());
        QVERIFY(!control<QRadioButton>("optMeta")->isChecked());
        QVERIFY(control<QGroupBox>("Frame1")->isEnabled());
        QCOMPARE(control<QLabel>("lblACP")->text(), QStringLiteral("OFF"));
        QCOMPARE(control<QLabel>("lblACP")->palette().color(QPalette::Window), QColor(255, 0, 0));
        QVERIFY(output()->toPlainText().isEmpty());

        // Drop-down lists in their order, first and last entries.
        QCOMPARE(control<QComboBox>("cboClass")->count(), 76);
        QCOMPARE(control<QComboBox>("cboClass")->itemText(4), QStringLiteral("Avaition"));
        QCOMPARE(control<QComboBox>("cboClass")->itemText(75), QStringLiteral("Web Programming"));
        QCOMPARE(control<QComboBox>("cboRating")->itemText(3), QStringLiteral("Safe For Kids"));
        QCOMPARE(control<QComboBox>("cboRobots")->itemText(6), QStringLiteral("NOINDEX, NOFOLLOW"));

        // Menus with their captions and access keys.
        QStringList menus;
        for (QAction* menu : static_cast<QMainWindow*>(m_window)->menuBar()->actions())
            menus << menu->text();
        QCOMPARE(menus, (QStringList{"File", "Help", "About"}));
        QCOMPARE(control<QAction>("mnuExit")->text(), QStringLiteral("E&xit"));
        QCOMPARE(control<QAction>("mnuQuobi")->text(), QStringLiteral("#1 &QUOBI"));
    }

    void tabVisitsTheEnabledControlsInOrder()
    {
        const QStringList expected{
            "txtDescription", "txtKeywords", "cmdOutput", "cmdReturn", "Picture1",
            "cmdTitle", "cmdDescription", "cmdKeywords", "txtOutput2",
            "chkAuthor", "chkReplyTo", "chkCopyright", "chkClass", "chkRating", "chkRobots", "chkRevisit",
            "cmdACPon", "cmdACPoff", "txtTitle",
        };
        QStringList visited;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    void tabOrderTakesInTheRedirectPanelWhenOn()
    {
        QTest::mouseClick(control<QPushButton>("cmdACPon"), Qt::LeftButton);
        control<QCheckBox>("chkRevisit")->setFocus();
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"txtRedirectURL", "txtJavatime", "optJava", "cmdACPon"}));
    }

    void checkBoxEnablesItsFieldForGood_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("class") << "chkClass" << "cboClass" << "<meta name=\"classification\" content=\"Select Site Classification\">" << false;
        QTest::newRow("rating") << "chkRating" << "cboRating" << "<meta name=\"rating\" content=\"Select Site Rating\">" << true;
        QTest::newRow("robots") << "chkRobots" << "cboRobots" << "<meta name=\"robots\" content=\"Select One Option\">" << false;
        QTest::newRow("revisit") << "chkRevisit" << "txtRevisit" << "<meta name=\"revisit-after\" content=\"15 days\">" << true;
        QTest::newRow("author") << "chkAuthor" << "txtAuthor" << "<meta name=\"author\" content=\"Enter Author's  Name\">" << false;
        QTest::newRow("reply-to") << "chkReplyTo" << "txtReplyTo" << "<meta name=\"reply-to\" content=\"Enter Reply To Email\">" << true;
        QTest::newRow("copyright") << "chkCopyright" << "txtCopyright" << "<meta name=\"copyright\" content=\"Enter Copyright Info\">" << false;
    }

    void checkBoxEnablesItsFieldForGood()
    {
        QFETCH(QString, check);
        QFETCH(QString, field);
        QFETCH(QString, tag);
        QFETCH(bool, byKeyboard);
        auto* box = control<QCheckBox>(check.toLatin1());
        QWidget* companion = m_window->findChild<QWidget*>(field);
        const auto toggle = [&] {
            if (byKeyboard) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
            } else {
                QTest::mouseClick(box, Qt::LeftButton);
            }
        };

        MessageBoxAnswerer answerer;
        toggle();
        QVERIFY(box->isChecked());
        QVERIFY(companion->isEnabled());
        QTest::mouseClick(control<QPushButton>("cmdOutput"), Qt::LeftButton);
        QVERIFY(output()->crlfText().contains(tag + QStringLiteral("\r\n")));

        toggle();
        QVERIFY(!box->isChecked());
        QVERIFY2(companion->isEnabled(), "unticking leaves the field enabled");
        QTest::mouseClick(control<QPushButton>("cmdOutput"), Qt::LeftButton);
        QVERIFY(!output()->crlfText().contains(tag));
        QCOMPARE(answerer.seen().size(), 1); // the second Create had nothing entered
    }

    void redirectPanelOnAndOff()
    {
        auto* on = control<QPushButton>("cmdACPon");
        auto* off = control<QPushButton>("cmdACPoff");
        auto* java = control<QRadioButton>("optJava");
        auto* meta = control<QRadioButton>("optMeta");
        auto* url = control<QLineEdit>("txtRedirectURL");
        auto* seconds = control<QLineEdit>("txtJavatime");
        auto* status = control<QLabel>("lblACP");
        const auto panelIs = [&](bool enabled) {
            return java->isEnabled() == enabled && meta->isEnabled() == enabled
                && url->isEnabled() == enabled && seconds->isEnabled() == enabled;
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

    void createShowsWarningsBeforeTheOutputChanges_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("panelOn");
        QTest::addColumn<bool>("meta");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QStringList>("boxes"); // text|title per box
        QTest::addColumn<QString>("expected");

        const QString app = QStringLiteral("MetaTagGen");
        for (const QString trigger : {QStringLiteral("button"), QStringLiteral("menu")}) {
            const QByteArray t = trigger.toLatin1();
            QTest::newRow(t + ": nothing entered, panel off")
                << trigger << QString() << false << false << QStringLiteral("0")
                << QStringList{NoDataText + '|' + NoDataTitle} << QString();
            QTest::newRow(t + ": nothing entered, default URL")
                << trigger << QString() << true << false << QStringLiteral("0")
                << QStringList{NoDataText + '|' + NoDataTitle, UrlMissingText + '|' + app} << QString();
            QTest::newRow(t + ": title, meta, default URL")
                << trigger << QStringLiteral("T") << true << true << QStringLiteral("0")
                << QStringList{UrlMissingText + '|' + app}
                << QStringLiteral("<head>\r\n<title>T</title>\r\n</head>");
            QTest::newRow(t + ": letters in the seconds box")
                << trigger << QStringLiteral("T") << true << false << QStringLiteral("five")
                << QStringList{SecondsText + '|' + app}
                << QStringLiteral("<head>\r\n<title>T</title>\r\n</head>");
        }
    }

    void createShowsWarningsBeforeTheOutputChanges()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, title);
        QFETCH(bool, panelOn);
        QFETCH(bool, meta);
        QFETCH(QString, seconds);
        QFETCH(QStringList, boxes);
        QFETCH(QString, expected);

        const QString earlier = QStringLiteral("an earlier result");
        output()->setPlainText(earlier);
        QTest::keyClicks(control<QLineEdit>("txtTitle"), title);
        if (panelOn) {
            QTest::mouseClick(control<QPushButton>("cmdACPon"), Qt::LeftButton);
            if (meta)
                QTest::mouseClick(control<QRadioButton>("optMeta"), Qt::LeftButton);
            control<QLineEdit>("txtJavatime")->setText(seconds);
            if (seconds != QLatin1String("0"))
                control<QLineEdit>("txtRedirectURL")->setText(QStringLiteral("next.html"));
        }

        MessageBoxAnswerer answerer([this] { return output()->toPlainText(); });
        clickCreate(trigger);

        QCOMPARE(answerer.seen().size(), boxes.size());
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const SeenMessageBox& box = answerer.seen()[i];
            QCOMPARE(box.text + '|' + box.title, boxes[i]);
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(box.buttons, QList<QString>{QStringLiteral("OK")});
            QVERIFY(box.applicationModal);
            QCOMPARE(box.noteAtThatMoment, earlier);
        }
        QCOMPARE(output()->crlfText(), expected);
    }

    void createComposesFromTheWindowAndReplacesTheOutput()
    {
        QTest::keyClicks(control<QLineEdit>("txtTitle"), QStringLiteral("Home"));
        QTest::mouseClick(control<QCheckBox>("chkRobots"), Qt::LeftButton);
        control<QComboBox>("cboRobots")->setCurrentIndex(1); // picked from the list
        output()->setFocus();
        QTest::keyClicks(output(), QStringLiteral("typed by hand"));

        MessageBoxAnswerer answerer;
        QTest::mouseClick(control<QPushButton>("cmdOutput"), Qt::LeftButton);
        const QString expected = QStringLiteral(
            "<head>\r\n<title>Home</title>\r\n<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n</head>");
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(output()->crlfText(), expected);
        // Each CR LF line shows as one line, with no stray characters.
        QCOMPARE(output()->document()->blockCount(), 4);
        QVERIFY(!output()->toPlainText().contains(QLatin1Char('\r')));

        // The menu gives the same.
        output()->clear();
        control<QAction>("mnuCreate")->trigger();
        QCOMPARE(output()->crlfText(), expected);

        // What the user copies is the composed text.
        output()->selectAll();
        output()->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    void comboBoxesKeepTypedTextAsItIs()
    {
        auto* rating = control<QComboBox>("cboRating");
        QTest::mouseClick(control<QCheckBox>("chkRating"), Qt::LeftButton);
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
        QTest::mouseClick(control<QPushButton>("cmdOutput"), Qt::LeftButton);
        QVERIFY(output()->crlfText().contains(QStringLiteral("<meta name=\"rating\" content=\"Gen\">\r\n")));

        // Picking an entry replaces the whole text.
        rating->setCurrentIndex(2);
        QCOMPARE(rating->currentText(), QStringLiteral("Restricted"));
    }

    void lineBreaksInTheBoxesReachTheTagsAsCrLf()
    {
        auto* description = control<CrLfTextEdit>("txtDescription");
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("line one"));
        QTest::keyClick(description, Qt::Key_Return);
        QTest::keyClicks(description, QStringLiteral("line two"));

        MessageBoxAnswerer answerer;
        QTest::mouseClick(control<QPushButton>("cmdOutput"), Qt::LeftButton);
        QCOMPARE(output()->crlfText(),
                 QStringLiteral("<head>\r\n<meta name=\"description\" content=\"line one\r\nline two\">\r\n</head>"));
    }

    void enterAndEscapePressNoButton()
    {
        output()->setPlainText(QStringLiteral("kept"));
        MessageBoxAnswerer answerer;
        for (const char* name : {"txtTitle", "txtRedirectURL"}) {
            QWidget* field = control<QWidget>(name);
            field->setEnabled(true);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Enter);
            QTest::keyClick(field, Qt::Key_Escape);
        }
        QTest::qWait(50);
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(output()->toPlainText(), QStringLiteral("kept"));
        QVERIFY(m_window->isVisible());
    }

    void resizingMovesNoControl()
    {
        QHash<QWidget*, QRect> before;
        for (QWidget* child : static_cast<QMainWindow*>(m_window)->centralWidget()->findChildren<QWidget*>())
            before.insert(child, child->geometry());
        m_window->resize(900, 800);
        QTest::qWait(20);
        m_window->resize(200, 150);
        QTest::qWait(20);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(it.key()->geometry() == it.value(), qPrintable(it.key()->objectName()));
    }

    void showingItAgainChangesNothing()
    {
        QTest::keyClicks(control<QLineEdit>("txtTitle"), QStringLiteral("Kept"));
        QTest::mouseClick(control<QCheckBox>("chkAuthor"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>("cmdACPon"), Qt::LeftButton);
        QTest::mouseClick(control<QRadioButton>("optMeta"), Qt::LeftButton);
        output()->setPlainText(QStringLiteral("kept output"));
        control<QWidget>("txtKeywords")->setFocus();

        ShowGeneratorWindow();
        QCOMPARE(OpenWindow(QStringLiteral("frmMetaAdvancedNew")), m_window);
        int windows = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            windows += widget->objectName() == QLatin1String("frmMetaAdvancedNew");
        QCOMPARE(windows, 1);
        QCOMPARE(control<QLineEdit>("txtTitle")->text(), QStringLiteral("Kept"));
        QVERIFY(control<QCheckBox>("chkAuthor")->isChecked());
        QVERIFY(control<QRadioButton>("optMeta")->isChecked());
        QCOMPARE(output()->toPlainText(), QStringLiteral("kept output"));
        QCOMPARE(QApplication::focusWidget(), control<QWidget>("txtKeywords"));
    }

    void closeBoxDiscardsTheWindow()
    {
        QTest::keyClicks(control<QLineEdit>("txtTitle"), QStringLiteral("Gone"));
        QTest::mouseClick(control<QCheckBox>("chkAuthor"), Qt::LeftButton);
        QPointer<QWidget> old = m_window;
        m_window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());

        ShowGeneratorWindow();
        m_window = OpenWindow(QStringLiteral("frmMetaAdvancedNew"));
        QVERIFY(m_window);
        QVERIFY(control<QLineEdit>("txtTitle")->text().isEmpty());
        QVERIFY(!control<QCheckBox>("chkAuthor")->isChecked());
        QVERIFY(!control<QLineEdit>("txtAuthor")->isEnabled());
    }

    void exitEndsTheProgramAtOnce_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("EXIT button") << QStringLiteral("button");
        QTest::newRow("File, Exit") << QStringLiteral("menu");
    }

    void exitEndsTheProgramAtOnce()
    {
        QFETCH(QString, trigger);
        QTimer::singleShot(0, this, [&] {
            if (trigger == QLatin1String("button"))
                QTest::mouseClick(control<QPushButton>("cmdReturn"), Qt::LeftButton);
            else
                control<QAction>("mnuExit")->trigger();
        });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0);
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    }
};

QTEST_MAIN(GeneratorWindowTest)
#include "generatorwindow_test.moc"
