// Test support: answers the application-modal message boxes that the program
// opens while a test drives it, and records what each one showed.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

struct SeenMessageBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QString> buttons;
    bool applicationModal = false;
    QString noteAtThatMoment; // what the test's probe saw while the box was open
};

class MessageBoxAnswerer : public QObject {
public:
    // The probe runs while each box is open, before it is closed; use it to
    // capture the state of a window at that moment.
    explicit MessageBoxAnswerer(std::function<QString()> probe = {})
        : m_probe(std::move(probe))
    {
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::answer);
        m_timer.start(10);
    }

    const QList<SeenMessageBox>& seen() const { return m_seen; }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        SeenMessageBox seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.applicationModal = box->windowModality() == Qt::ApplicationModal;
        for (QAbstractButton* button : box->buttons())
            seen.buttons.append(button->text());
        if (m_probe)
            seen.noteAtThatMoment = m_probe();
        m_seen.append(seen);
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->close();
    }

    std::function<QString()> m_probe;
    QTimer m_timer;
    QList<SeenMessageBox> m_seen;
};
