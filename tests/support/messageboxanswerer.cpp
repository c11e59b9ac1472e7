#include "support/messageboxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>

MessageBoxAnswerer::MessageBoxAnswerer(Answer answer, std::function<QString()> probe)
    : m_answer(answer)
    , m_probe(std::move(probe))
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::answerOpenBox);
    m_timer.start(10);
}

MessageBoxAnswerer::MessageBoxAnswerer(std::function<QString()> probe)
    : MessageBoxAnswerer(Answer::ClickOk, std::move(probe))
{
}

void MessageBoxAnswerer::answerOpenBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    if (m_answer == Answer::PressEnter && QGuiApplication::focusWindow() != box->windowHandle())
        return; // not yet where the keys go

    SeenMessageBox seen;
    seen.Title = box->windowTitle();
    seen.Text = box->text();
    seen.Icon = box->icon();
    for (QAbstractButton* button : box->buttons())
        seen.Buttons << box->standardButton(button);
    seen.Modality = box->windowModality();
    if (m_probe)
        seen.NoteWhileOpen = m_probe();
    m_seen << seen;

    switch (m_answer) {
    case Answer::ClickOk:
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
        return;
    case Answer::PressEnter:
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        return;
    }
}
