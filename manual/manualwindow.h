#pragma once

#include <QWidget>

class CrLfTextEdit;
class QLabel;
class QPushButton;

// The manual in a read-only text box, with buttons to print it and to go
// back to the generator window. Every control keeps its fixed place and
// size, whatever the window's size.
class ManualWindow : public QWidget {
    Q_OBJECT
public:
    explicit ManualWindow(QWidget* parent = nullptr);

private:
    void buildBanner();
    void buildManual();
    void buildButtons();

    void printManual();
    void returnToGenerator();

    QLabel* m_banner = nullptr;
    QLabel* m_heading = nullptr;
    CrLfTextEdit* m_manual = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_return = nullptr;
};
