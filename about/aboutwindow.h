#pragma once

#include <QDialog>

class QTimer;

// The About window, which is also the start-up window: it closes itself ten
// seconds after it opened, or on OK, Enter or Esc, and the generator window
// takes its place. Its close box only closes it.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // The caption of the version label, from the program's version numbers.
    static QString versionText();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeAndShowGenerator();
    void startSysInfo();

    QTimer* tmrStart = nullptr;
    bool m_sysInfoRunning = false;
    bool m_closeWhenSysInfoDone = false;
};
