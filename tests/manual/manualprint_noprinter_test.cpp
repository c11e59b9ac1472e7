// Printing the manual when there is no default printer: a print server with
// no queue, or no print server at all, as CUPS_SERVER says.
#include "manualtesting.h"

#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "support/buildsettings.h"
#include "support/messageboxanswerer.h"
#include "support/teststeps.h"
#include "support/windows.h"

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
    QWidget* window = OpenWindow(ManualWindowName);
    QVERIFY(window);
    auto* print = Control<QPushButton>(window, "cmdPrint");
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* box = Control<CrLfTextEdit>(window, "txtMetaManual");
    ScrollAndSelect(box);
    const ManualView view = ViewOf(box);

    // Twice: the first report leaves the window as it was for the next click.
    for (int click = 0; click < 2; ++click) {
        const MessageBoxAnswerer answerer;
        QTest::mouseClick(print, Qt::LeftButton);
        QVERIFY2(!answerer.seen().isEmpty(), "no message box came up");
        const SeenMessageBox& message = answerer.seen().first();
        QCOMPARE(message.Text, QStringLiteral("The META TAG Manual was not printed.\n\nThere is no default printer."));
        QCOMPARE(message.Title, QString::fromUtf8(DefaultApplicationTitle));
        VERIFY_STEP(VerifyPlainBox(message));

        QCOMPARE(ViewOf(box), view);
        QCOMPARE(OpenWindows(ManualWindowName), QList<QWidget*>{window});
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
