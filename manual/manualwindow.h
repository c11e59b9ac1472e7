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

    // The controls that code reads or changes, by their names in the window.
    QLabel* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    CrLfTextEdit* txtMetaManual = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdReturn = nullptr;
};
