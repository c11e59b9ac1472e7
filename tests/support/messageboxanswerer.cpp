/*
 * Polls for an open modal window from a timer and answers it from inside that window's own event
 * loop. Each tick looks at the active modal widget: a message box is recorded, the probe is run,
 * and then the box is clicked or sent a key, while another kind of window fails the test and is
 * turned away. For Enter, ticks pass without an answer until the box has the focus or the limit is
 * reached.
 */
#include "support/messageboxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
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
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
        failAndReject(modal,
                      QStringLiteral("a modal %1 \"%2\" opened where a message box was to be answered")
                          .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle()));
        return;
    }
    if (m_answer == Answer::PressEnter && QGuiApplication::focusWindow() != box->windowHandle()) {
        // Not yet where the keys go.
        if (m_waitingForFocus != box) {
            // The clock starts anew for each box. The guarded pointer turns null when its box is
            // destroyed, so a later box at the same address is not taken for it.
            m_waitingForFocus = box;
            m_waitedForFocus.start();
        }
        if (m_waitedForFocus.elapsed() < FocusLimitMs)
            return;
        failAndReject(box,
                      QStringLiteral("the message box \"%1\" did not get the keyboard focus within %2 ms")
                          .arg(box->text())
                          .arg(FocusLimitMs));
        return;
    }

    // Everything is copied before the answer, since answering closes the box and its owner may
    // then destroy it.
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
        // A box without an OK button is rejected but stays in the record, where its list of
        // buttons gives it away.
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

void MessageBoxAnswerer::failAndReject(QWidget* window, const QString& why)
{
    // qFail marks the test as failed and returns, so the window can still be dismissed below.
    QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

void VerifyPlainBox(const SeenMessageBox& box)
{
    QCOMPARE(box.Buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(box.Icon, QMessageBox::NoIcon);
    QCOMPARE(box.Modality, Qt::ApplicationModal);
}
