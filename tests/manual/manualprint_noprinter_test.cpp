// Printing the manual when there is no default printer: a print server with
// no queue, or no print server at all, as CUPS_SERVER says.
#include "manualtesting.h"

#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

class ManualPrintWithoutPrinterTest : public QObject {
    Q_OBJECT
private slots:
    void noDefaultPrinterIsReported();
};

void ManualPrintWithoutPrinterTest::noDefaultPrinterIsReported()
{
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    ShowManualWindow();
    QWidget* window = OpenManualWindow();
    QVERIFY(window);
    auto* print = window->findChild<QPushButton*>(QStringLiteral("cmdPrint"));
    QVERIFY(print);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    CrLfTextEdit* box = ManualBox(window);
    ScrollAndSelect(box);
    const ManualView view = ViewOf(box);

    // Twice: the first report leaves the window as it was for the next click.
    for (int click = 0; click < 2; ++click) {
        const std::optional<SeenMessage> message = ClickAndCatchMessage(print);
        QVERIFY2(message, "no message box came up");
        QCOMPARE(message->text, QStringLiteral("The META TAG Manual was not printed.\n\nThere is no default printer."));
        QCOMPARE(message->title, ApplicationTitle());
        QCOMPARE(message->buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(message->icon, QMessageBox::NoIcon);
        QCOMPARE(message->modality, Qt::ApplicationModal);

        QCOMPARE(ViewOf(box), view);
        QCOMPARE(OpenWindows("frmHelpMeta"), QList<QWidget*>{window});
    }
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication(application);
    ManualPrintWithoutPrinterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "manualprint_noprinter_test.moc"
