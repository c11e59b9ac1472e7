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

// Opens the generator window at its fixed place, or brings it to the front
// unchanged when it is open. There is never a second one.
void ShowGeneratorWindow();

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
    void setTabOrder();

    MetaTagInput snapshot() const;
    void createMetaTags();
    void turnRedirectPanelOn();
    void turnRedirectPanelOff();
    void showRedirectStatus(const QString& caption, const QColor& background);

    QLineEdit* m_title = nullptr;
    CrLfTextEdit* m_description = nullptr;
    CrLfTextEdit* m_keywords = nullptr;
    QLabel* m_emblem = nullptr;
    QPushButton* m_titleTip = nullptr;
    QPushButton* m_descriptionTip = nullptr;
    QPushButton* m_keywordsTip = nullptr;

    QCheckBox* m_classChecked = nullptr;
    QComboBox* m_class = nullptr;
    QCheckBox* m_ratingChecked = nullptr;
    QComboBox* m_rating = nullptr;
    QCheckBox* m_robotsChecked = nullptr;
    QComboBox* m_robots = nullptr;
    QCheckBox* m_revisitChecked = nullptr;
    QLineEdit* m_revisit = nullptr;
    QCheckBox* m_authorChecked = nullptr;
    QLineEdit* m_author = nullptr;
    QCheckBox* m_replyToChecked = nullptr;
    QLineEdit* m_replyTo = nullptr;
    QCheckBox* m_copyrightChecked = nullptr;
    QLineEdit* m_copyright = nullptr;

    QPushButton* m_panelOn = nullptr;
    QPushButton* m_panelOff = nullptr;
    QLabel* m_panelStatus = nullptr;
    QRadioButton* m_java = nullptr;
    QRadioButton* m_meta = nullptr;
    QLineEdit* m_redirectUrl = nullptr;
    QLineEdit* m_redirectSeconds = nullptr;

    QPushButton* m_create = nullptr;
    QPushButton* m_exit = nullptr;
    CrLfTextEdit* m_output = nullptr;
};
