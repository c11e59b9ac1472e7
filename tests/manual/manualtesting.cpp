#include "manualtesting.h"

#include "common/crlftextedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

QList<QWidget*> OpenWindows(const char* name)
{
    QList<QWidget*> found;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            found << window;
    return found;
}

QWidget* OpenManualWindow()
{
    const QList<QWidget*> windows = OpenWindows("frmHelpMeta");
    return windows.size() == 1 ? windows.first() : nullptr;
}

CrLfTextEdit* ManualBox(QWidget* manualWindow)
{
    return manualWindow->findChild<CrLfTextEdit*>(QStringLiteral("txtMetaManual"));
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
    cursor.setPosition(2300, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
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
