// The message box answerer that the window tests share: what it sees, and
// that a window it cannot answer fails the test rather than hang it.
#include "support/messageboxanswerer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QtTest>

class MessageBoxAnswererTest : public QObject {
    Q_OBJECT

private slots:
    void answersAndRecordsAPlainBox()
    {
        const MessageBoxAnswerer answerer;
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Title"), QStringLiteral("Text"), QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        QCOMPARE(box.exec(), int(QMessageBox::Ok));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().Title, QStringLiteral("Title"));
        QCOMPARE(answerer.seen().first().Text, QStringLiteral("Text"));
    }

    // Another modal dialog is no message box: rejected, and the test fails.
    void rejectsAnotherModalWindowAndFails()
    {
        const MessageBoxAnswerer answerer;
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Not a message box"));
        dialog.setWindowModality(Qt::ApplicationModal);
        QElapsedTimer clock;
        clock.start();
        QEXPECT_FAIL("", "the answerer fails the test on a modal window that is no message box", Continue);
        const int result = dialog.exec();
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(answerer.seen().isEmpty());
    }
};

QTEST_MAIN(MessageBoxAnswererTest)
#include "messageboxanswerer_test.moc"
