// Helpers of the manual window's tests: finding the window and its text
// box, what the user sees of the manual, and the message box a click brings
// up.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <optional>

class CrLfTextEdit;
class QAbstractButton;
class QWidget;

// The shown top-level windows with an object name, such as "frmHelpMeta".
QList<QWidget*> OpenWindows(const char* name);

// The manual window when exactly one is open, else null.
QWidget* OpenManualWindow();

CrLfTextEdit* ManualBox(QWidget* manualWindow);

// What the user sees of the manual: its text, scroll position and selection.
struct ManualView {
    QString text;
    int scrollPosition = 0;
    int anchor = 0;
    int position = 0;
    bool operator==(const ManualView&) const = default;
};
ManualView ViewOf(CrLfTextEdit* box);

// Scrolls the manual away from its start and selects part of it.
void ScrollAndSelect(CrLfTextEdit* box);

// A message box as it was seen, before it was closed with its OK button.
struct SeenMessage {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    Qt::WindowModality modality = Qt::NonModal;
};

// Clicks the button and returns the message box that came up while the
// click ran, if any; the box is closed with its OK button.
std::optional<SeenMessage> ClickAndCatchMessage(QAbstractButton* button);
