// Test support: answers the application-modal message boxes that the program
// opens while a test drives it, and records what each one showed.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

// A message box as it was seen, before it was answered.
struct SeenMessageBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> Buttons;
    Qt::WindowModality Modality = Qt::NonModal;
    QString NoteWhileOpen; // what the answerer's probe returned while the box was open
};

// What every message box of the program is: a single OK button, no icon,
// modal to the whole program. A helper that checks with QCOMPARE: call it
// through VERIFY_STEP (support/teststeps.h).
void VerifyPlainBox(const SeenMessageBox& box);

// Watches for message boxes from its making to its end. A box runs its own
// event loop, inside the click or call that opened it; the answerer's timer
// fires within that loop. A modal window that is not a message box, or a
// box that does not get the keyboard focus within FocusLimitMs when Enter
// is to answer it, fails the running test and is rejected, so that the test
// goes on rather than hang.
class MessageBoxAnswerer : public QObject {
public:
    // How each box is answered: its OK button clicked, or Enter pressed once
    // the box has the keyboard focus, as a keyboard user would.
    enum class Answer { ClickOk, PressEnter };
    static constexpr int FocusLimitMs = 5000;

    // The probe runs while each box is open, before it is answered; use it to
    // capture the state of a window at that moment.
    explicit MessageBoxAnswerer(Answer answer = Answer::ClickOk, std::function<QString()> probe = {});
    explicit MessageBoxAnswerer(std::function<QString()> probe);

    const QList<SeenMessageBox>& seen() const { return m_seen; }

private:
    void answerOpenBox();
    void failAndReject(QWidget* window, const QString& why);

    Answer m_answer;
    std::function<QString()> m_probe;
    QTimer m_timer;
    QPointer<QMessageBox> m_waitingForFocus; // the box PressEnter waits on, since m_waitedForFocus started
    QElapsedTimer m_waitedForFocus;
    QList<SeenMessageBox> m_seen;
};
