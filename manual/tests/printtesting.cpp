/*
 * Looks up the manual window and its controls by object name, records and disturbs the state of
 * the text box, and runs outside tools on what was printed. A test calls ScrollAndSelect, takes a
 * ViewOf, prints through ClickAndCatchMessage, and compares a second ViewOf with the first.
 */
#include "printtesting.h"

#include "common/crlftextedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

QWidget* FindManualWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("frmHelpMeta") && window->isVisible())
            return window;
    return nullptr;
}

int ManualWindowCount()
{
    int count = 0;
    // Hidden windows count too, unlike in FindManualWindow, so a second window that was made but
    // not shown still raises the number.
    for (QWidget* window : QApplication::topLevelWidgets())
        count += window->objectName() == QLatin1String("frmHelpMeta") ? 1 : 0;
    return count;
}

CrLfTextEdit* ManualBox(QWidget* window)
{
    return window->findChild<CrLfTextEdit*>(QStringLiteral("txtMetaManual"));
}

QAbstractButton* PrintButton(QWidget* window)
{
    return window->findChild<QPushButton*>(QStringLiteral("cmdPrint"));
}

ManualView ViewOf(CrLfTextEdit* box)
{
    return {box->crlfText(), box->verticalScrollBar()->value(), box->textCursor().anchor(),
            box->textCursor().position()};
}

void ScrollAndSelect(CrLfTextEdit* box)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(2000);
    // The anchor stays at 2000 while the position moves to 2300, which selects 300 characters; the
    // text must be at least that long.
    cursor.setPosition(2300, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    // Set after the cursor, because setTextCursor scrolls the box to make the cursor visible.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum() / 2);
}

std::optional<SeenMessage> ClickAndCatchMessage(QAbstractButton* button)
{
    std::optional<SeenMessage> seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen)
            return;
        // Everything is copied while the box is still open, as the click below closes it.
        SeenMessage message{box->text(), box->windowTitle(), box->icon(), {}, box->windowModality()};
        for (QAbstractButton* boxButton : box->buttons())
            message.buttons << box->standardButton(boxButton);
        seen = message;
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    poll.start();
    // A message box runs its own event loop inside the click; the timer
    // fires within it.
    QTest::mouseClick(button, Qt::LeftButton);
    return seen;
}

QStringList WordsOf(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return text.split(whiteSpace, Qt::SkipEmptyParts);
}

ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not be started; errorString tells the two cases apart.
    if (!process.waitForFinished(30000))
        return {{}, QStringLiteral("%1 did not finish: %2").arg(program, process.errorString())};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError()))};
    return {QString::fromUtf8(process.readAllStandardOutput()), {}};
}
