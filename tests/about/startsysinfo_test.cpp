// The About window's StartSysInfo on Linux, through the program's own message
// box: a fake system information tool first on the PATH is really started;
// without a tool that can start, the one message shows.
#include "about/startsysinfo.h"
#include "common/application.h"
#include "support/buildsettings.h"
#include "support/messageboxanswerer.h"
#include "support/teststeps.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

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
    void writeTool(const QByteArray& content);
    void expectUnavailableMessage(const QList<SeenMessageBox>& seen);

    // A fresh folder for each test, so that no tool outlives its test.
    std::optional<QTemporaryDir> m_dir;
    QByteArray m_savedPath;
};

void StartSysInfoTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("bin")));
    m_savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_dir->filePath(QStringLiteral("bin"))));
}

void StartSysInfoTest::cleanup()
{
    qputenv("PATH", m_savedPath);
    m_dir.reset();
}

void StartSysInfoTest::writeTool(const QByteArray& content)
{
    QFile tool(m_dir->filePath(QStringLiteral("bin/hardinfo")));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    QCOMPARE(tool.write(content), qint64(content.size()));
    QVERIFY2(tool.flush(), qPrintable(tool.errorString()));
    tool.close();
    QCOMPARE(tool.error(), QFileDevice::NoError);
    QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void StartSysInfoTest::expectUnavailableMessage(const QList<SeenMessageBox>& seen)
{
    QCOMPARE(seen.size(), 1);
    const SeenMessageBox& message = seen.front();
    QCOMPARE(message.Text, QStringLiteral("System Information Is Unavailable At This Time"));
    QCOMPARE(message.Title, QString::fromUtf8(DefaultApplicationTitle));
    VERIFY_STEP(VerifyPlainBox(message));
}

void StartSysInfoTest::startsToolFoundOnPath()
{
    const QString marker = m_dir->filePath(QStringLiteral("started"));
    VERIFY_STEP(writeTool("#!/bin/sh\n/usr/bin/touch '" + QFile::encodeName(marker) + "'\n"));

    const MessageBoxAnswerer answerer;
    StartSysInfo();

    QVERIFY(answerer.seen().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
}

void StartSysInfoTest::showsMessageWithoutTool()
{
    const MessageBoxAnswerer answerer;
    StartSysInfo();
    expectUnavailableMessage(answerer.seen());
}

void StartSysInfoTest::showsMessageWhenToolIsNoProgram()
{
    // Executable by its rights, but neither a binary nor a script.
    VERIFY_STEP(writeTool("not a program\n"));

    const MessageBoxAnswerer answerer;
    StartSysInfo();
    expectUnavailableMessage(answerer.seen());
}

QTEST_MAIN(StartSysInfoTest)
#include "startsysinfo_test.moc"
