#pragma once

#include "composer/metatags.h"

#include <QMainWindow>

class CrLfTextEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The program's main window: the fields of the head block, the optional tags,
// the redirect panel and the output box. Every control keeps its fixed place
// and size, whatever the window's size.
class GeneratorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit GeneratorWindow(QWidget* parent = nullptr);

    // The client area's top-left corner, in screen pixels.
    static QPoint fixedClientPosition();

private:
    void buildBanner(QWidget* client);
    void buildMainFields(QWidget* client);
    void buildOptionalTags(QWidget* client);
    void buildRedirectPanel(QWidget* client);
    void buildOutput(QWidget* client);
    void buildPanelOutline(QWidget* client);
    void buildMenus();
    void setFocusOrder();

    MetaTagInput snapshot() const;
    void createMetaTags();
    // The controls that the redirect panel's buttons enable and disable.
    QList<QWidget*> redirectControls() const;
    void turnRedirectPanelOn();
    void turnRedirectPanelOff();
    void showRedirectStatus(const QString& caption, const QColor& background);

    // The controls that code reads or changes, by their names in the window.
    QLabel* Picture1 = nullptr;
    QPushButton* cmdTitle = nullptr;
    QLineEdit* txtTitle = nullptr;
    QPushButton* cmdDescription = nullptr;
    CrLfTextEdit* txtDescription = nullptr;
    QPushButton* cmdKeywords = nullptr;
    CrLfTextEdit* txtKeywords = nullptr;

    QCheckBox* chkClass = nullptr;
    QComboBox* cboClass = nullptr;
    QCheckBox* chkAuthor = nullptr;
    QLineEdit* txtAuthor = nullptr;
    QCheckBox* chkRating = nullptr;
    QComboBox* cboRating = nullptr;
    QCheckBox* chkReplyTo = nullptr;
    QLineEdit* txtReplyTo = nullptr;
    QCheckBox* chkRobots = nullptr;
    QComboBox* cboRobots = nullptr;
    QCheckBox* chkCopyright = nullptr;
    QLineEdit* txtCopyright = nullptr;
    QCheckBox* chkRevisit = nullptr;
    QLineEdit* txtRevisit = nullptr;

    QPushButton* cmdOutput = nullptr;
    QPushButton* cmdACPon = nullptr;
    QPushButton* cmdACPoff = nullptr;
    QLabel* lblACP = nullptr;
    QRadioButton* optJava = nullptr;
    QRadioButton* optMeta = nullptr;
    QLineEdit* txtRedirectURL = nullptr;
    QLineEdit* txtJavatime = nullptr;

    CrLfTextEdit* txtOutput2 = nullptr;
    QPushButton* cmdReturn = nullptr;
};
