// Helpers of the printing tests: the manual window's view, the message box
// a click brings up, and the text of a printed job.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class CrLfTextEdit;
class QAbstractButton;
class QWidget;

QWidget* FindManualWindow();
CrLfTextEdit* ManualBox(QWidget* window);
QAbstractButton* PrintButton(QWidget* window);
int ManualWindowCount();

// What the user sees of the manual: its text, scroll position and selection.
struct ManualView {
    QString text;
    int scrollPosition = 0;
    int anchor = 0;
    int position = 0;
    bool operator==(const ManualView&) const = default;
};
ManualView ViewOf(CrLfTextEdit* box);

// Scrolls the manual away from its start and selects a few lines, so that
// a print can be seen to leave both alone.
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

// The words of a text, split at any white space.
QStringList WordsOf(const QString& text);

// Runs a tool and returns its standard output; fails the calling test via
// the returned error text when the tool did not run cleanly.
struct ToolRun {
    QString output;
    QString error;
};
ToolRun RunTool(const QString& program, const QStringList& arguments);
