// The About window's StartSysInfo on Linux, through the program's own message
// box: a fake system information tool first on the PATH is really started;
// without a tool that can start, the one message shows.
#include "about/startsysinfo.h"
#include "common/application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

struct SeenMessage {
    QString Text;
    QString Title;
    QList<QAbstractButton*>::size_type ButtonCount = 0;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    Qt::WindowModality Modality = Qt::NonModal;
};

// Runs the action; every modal message box that opens meanwhile is recorded
// and closed with its OK button.
QList<SeenMessage> MessagesDuring(const std::function<void()>& action)
{
    QList<SeenMessage> seen;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        seen.append({box->text(), box->windowTitle(), box->buttons().size(),
                     box->standardButtons(), box->icon(), box->windowModality()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    });
    closer.start();
    action();
    return seen;
}

} // namespace

class StartSysInfoTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsToolFoundOnPath();
    void showsMessageWithoutTool();
    void showsMessageWhenToolIsNoProgram();

private:
    // Writes an executable file named after a known tool into the test's bin
    // folder, the only folder on the PATH.
    void WriteTool(const QByteArray& content);
    void ExpectUnavailableMessage(const QList<SeenMessage>& seen);

    // A fresh folder for each test, so that no tool outlives its test.
    std::optional<QTemporaryDir> dir_;
    QByteArray savedPath_;
};

void StartSysInfoTest::init()
{
    dir_.emplace();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("bin")));
    savedPath_ = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir_->filePath(QStringLiteral("bin"))));
}

void StartSysInfoTest::cleanup()
{
    qputenv("PATH", savedPath_);
    dir_.reset();
}

void StartSysInfoTest::WriteTool(const QByteArray& content)
{
    QFile tool(dir_->filePath(QStringLiteral("bin/hardinfo")));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write(content);
    tool.close();
    QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void StartSysInfoTest::ExpectUnavailableMessage(const QList<SeenMessage>& seen)
{
    QCOMPARE(seen.size(), 1);
    const SeenMessage& message = seen.front();
    QCOMPARE(message.Text, QStringLiteral("System Information Is Unavailable At This Time"));
    QCOMPARE(message.Title, ApplicationTitle());
    QCOMPARE(message.ButtonCount, 1);
    QCOMPARE(message.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(message.Icon, QMessageBox::NoIcon);
    QCOMPARE(message.Modality, Qt::ApplicationModal);
}

void StartSysInfoTest::startsToolFoundOnPath()
{
    const QString marker = dir_->filePath(QStringLiteral("started"));
    WriteTool("#!/bin/sh\n/usr/bin/touch '" + QFile::encodeName(marker) + "'\n");

    const QList<SeenMessage> seen = MessagesDuring([] { StartSysInfo(); });

    QVERIFY(seen.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
}

void StartSysInfoTest::showsMessageWithoutTool()
{
    ExpectUnavailableMessage(MessagesDuring([] { StartSysInfo(); }));
}

void StartSysInfoTest::showsMessageWhenToolIsNoProgram()
{
    // Executable by its rights, but neither a binary nor a script.
    WriteTool("not a program\n");

    ExpectUnavailableMessage(MessagesDuring([] { StartSysInfo(); }));
}

QTEST_MAIN(StartSysInfoTest)
#include "startsysinfo_test.moc"
