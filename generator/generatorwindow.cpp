#include "generator/generatorwindow.h"

#include "about/aboutwindow.h"
#include "common/accessiblename.h"
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/fixedlayout.h"
#include "common/messagebox.h"
#include "common/picture.h"
#include "common/singlewindow.h"
#include "common/straightline.h"
#include "common/twips.h"
#include "generator/taglists.h"
#include "generator/writingtips.h"
#include "manual/manualwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

namespace {

const QColor LightGrey(224, 224, 224);
const QColor PanelOnColour(0, 255, 0);
const QColor PanelOffColour(255, 0, 0);

void SetColours(QWidget* widget, const QColor& text, const QColor& background)
{
    if (text.isValid())
        SetTextColour(widget, text);
    SetBackground(widget, background);
}

QLineEdit* MakeLineEdit(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* edit = Place(new QLineEdit(text, parent), name, geometry);
    edit->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    return edit;
}

CrLfTextEdit* MakeWrappingBox(QWidget* parent, const char* name, QRect geometry)
{
    auto* box = Place(new CrLfTextEdit(parent), name, geometry);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setTabChangesFocus(true);
    return box;
}

// An editable drop-down whose initial text is real text of the field. Typed
// text is never added to the list nor completed from it.
QComboBox* MakeComboBox(QWidget* parent, const char* name, const QStringList& entries,
                        const QString& initialText, QRect geometry)
{
    auto* combo = Place(new QComboBox(parent), name, geometry);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->addItems(entries);
    combo->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    combo->setCurrentIndex(-1);
    combo->setEditText(initialText);
    combo->setEnabled(false);
    return combo;
}

// A check box whose first click enables its companion field for good. The
// field is named after the check box's caption.
QCheckBox* MakeOptionalTag(QWidget* parent, const char* name, const QString& caption,
                           QRect geometry, QWidget* companion)
{
    auto* check = Place(new QCheckBox(caption, parent), name, geometry);
    NameAfterCaption(companion, caption);
    QObject::connect(check, &QCheckBox::clicked, companion, [companion] { companion->setEnabled(true); });
    return check;
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

bool IsTicked(const QCheckBox* check)
{
    return check->checkState() != Qt::Unchecked;
}

} // namespace

void ShowGeneratorWindow()
{
    static QPointer<GeneratorWindow> window;
    ShowOnlyWindow(window);
}

GeneratorWindow::GeneratorWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMetaAdvancedNew"));
    setWindowTitle(QStringLiteral("#1 QUOBI Meta Tag Generator"));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);

    buildBanner(client);
    buildMainFields(client);
    buildOptionalTags(client);
    buildRedirectPanel(client);
    buildOutput(client);
    buildMenus();
    setTabOrder();

    // The client area below the menu bar has its fixed size, and its
    // corner opens at the same place on the screen every time.
    const int menuHeight = menuBar()->sizeHint().height();
    const QSize clientSize = twipsSize(7695, 7965);
    const QPoint corner = fixedClientPosition();
    setGeometry(corner.x(), corner.y() - menuHeight, clientSize.width(),
                clientSize.height() + menuHeight);

    m_title->setFocus();
}

QPoint GeneratorWindow::fixedClientPosition()
{
    return twipsPoint(1845, 630);
}

void GeneratorWindow::buildBanner(QWidget* client)
{
    auto* banner = MakeLabel(client, "lblBanner", QStringLiteral("#1  QUOBI"), twipsRect(480, 120, 6735, 495));
    banner->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    banner->setFont(DesignFont(QStringLiteral("Times New Roman"), 24, true, true));
    SetColours(banner, LightGrey, Qt::black);

    auto* subtitle = MakeLabel(client, "Label1", QStringLiteral("  Meta Tag Generator"), twipsRect(480, 600, 6735, 495));
    subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    subtitle->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 18));
    SetColours(subtitle, LightGrey, Qt::black);

    // The emblem lies over the left part of the banner. Like any picture box
    // it takes the focus in its turn.
    m_emblem = Place(new QLabel(client), "Picture1", twipsRect(1080, 120, 855, 975));
    m_emblem->setPixmap(NaturalSizePicture(QStringLiteral(":/images/emblem.png")));
    m_emblem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetBackground(m_emblem, Qt::black);
    m_emblem->setFocusPolicy(Qt::StrongFocus);
    m_emblem->setAccessibleName(QStringLiteral("#1 QUOBI emblem"));
}

void GeneratorWindow::buildMainFields(QWidget* client)
{
    auto* titleLabel = MakeLabel(client, "lblTitle", QStringLiteral("TITLE - Enter the title here;"), twipsRect(480, 1200, 2055, 255));
    m_titleTip = MakeButton(client, "cmdTitle", QStringLiteral("Title Secrets"), twipsRect(5640, 1200, 1575, 195));
    m_title = MakeLineEdit(client, "txtTitle", QString(), twipsRect(480, 1440, 6735, 285));
    NameAfterLabel(m_title, titleLabel);

    auto* descriptionLabel = MakeLabel(client, "lblDescription", QStringLiteral("DESCRIPTION - Enter the description here;"),
                                       twipsRect(480, 1800, 3255, 255));
    m_descriptionTip = MakeButton(client, "cmdDescription", QStringLiteral("Description Secrets"), twipsRect(5640, 1800, 1575, 255));
    m_description = MakeWrappingBox(client, "txtDescription", twipsRect(480, 2040, 6735, 495));
    NameAfterLabel(m_description, descriptionLabel);

    auto* keywordsLabel = MakeLabel(client, "lblKeywords", QStringLiteral("KEYWORDS - Enter each keyword seperated by commas here;"),
                                    twipsRect(480, 2640, 4575, 255));
    m_keywordsTip = MakeButton(client, "cmdKeywords", QStringLiteral("Keyword Secrets"), twipsRect(5640, 2640, 1575, 255));
    m_keywords = MakeWrappingBox(client, "txtKeywords", twipsRect(480, 2880, 6735, 285));
    NameAfterLabel(m_keywords, keywordsLabel);

    connect(m_titleTip, &QPushButton::clicked, this, [] { ShowWritingTip(WritingTip::TitleSecrets); });
    connect(m_descriptionTip, &QPushButton::clicked, this, [] { ShowWritingTip(WritingTip::DescriptionSecrets); });
    connect(m_keywordsTip, &QPushButton::clicked, this, [] { ShowWritingTip(WritingTip::KeywordSecrets); });
}

void GeneratorWindow::buildOptionalTags(QWidget* client)
{
    auto* hint = MakeLabel(client, "Label10",
                           QStringLiteral("Check any of the optional Meta Tags below and select or enter data required."),
                           twipsRect(120, 3360, 7455, 375));
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    hint->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75));

    // Fields first, so each check box can be wired to its companion.
    m_class = MakeComboBox(client, "cboClass", SiteClassifications(), QStringLiteral("Select Site Classification"),
                           twipsRect(1560, 3720, 2535, 315));
    m_author = MakeLineEdit(client, "txtAuthor", QStringLiteral("Enter Author's  Name"), twipsRect(5520, 3720, 2055, 285));
    m_rating = MakeComboBox(client, "cboRating", SiteRatings(), QStringLiteral("Select Site Rating"),
                            twipsRect(1560, 4080, 2535, 315));
    m_replyTo = MakeLineEdit(client, "txtReplyTo", QStringLiteral("Enter Reply To Email"), twipsRect(5520, 4080, 2055, 285));
    m_robots = MakeComboBox(client, "cboRobots", RobotsOptions(), QStringLiteral("Select One Option"),
                            twipsRect(1560, 4440, 2535, 315));
    m_copyright = MakeLineEdit(client, "txtCopyright", QStringLiteral("Enter Copyright Info"), twipsRect(5520, 4440, 2055, 285));
    m_revisit = MakeLineEdit(client, "txtRevisit", QStringLiteral("15 days"), twipsRect(1560, 4800, 855, 285));
    for (QLineEdit* field : {m_author, m_replyTo, m_copyright, m_revisit})
        field->setEnabled(false);

    m_classChecked = MakeOptionalTag(client, "chkClass", QStringLiteral("Site Class:"), twipsRect(120, 3720, 1215, 255), m_class);
    m_authorChecked = MakeOptionalTag(client, "chkAuthor", QStringLiteral("Author:"), twipsRect(4440, 3720, 975, 255), m_author);
    m_ratingChecked = MakeOptionalTag(client, "chkRating", QStringLiteral("Site Rating:"), twipsRect(120, 4080, 1335, 255), m_rating);
    m_replyToChecked = MakeOptionalTag(client, "chkReplyTo", QStringLiteral("Email:"), twipsRect(4440, 4080, 855, 255), m_replyTo);
    m_robotsChecked = MakeOptionalTag(client, "chkRobots", QStringLiteral("Robots:"), twipsRect(120, 4440, 1215, 315), m_robots);
    m_copyrightChecked = MakeOptionalTag(client, "chkCopyright", QStringLiteral("Copyright:"), twipsRect(4440, 4440, 1095, 255), m_copyright);
    m_revisitChecked = MakeOptionalTag(client, "chkRevisit", QStringLiteral("Robots Revisit:"), twipsRect(120, 4800, 1455, 255), m_revisit);
}

void GeneratorWindow::buildRedirectPanel(QWidget* client)
{
    m_create = MakeButton(client, "cmdOutput", QStringLiteral("Create Meta Tags NOW"), twipsRect(120, 5280, 2175, 735));
    m_create->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75));
    connect(m_create, &QPushButton::clicked, this, &GeneratorWindow::createMetaTags);

    auto* heading = MakeLabel(client, "Label2", QStringLiteral("Advanced Control Panel"), twipsRect(2640, 4920, 2655, 255));
    heading->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75, true, true));
    MakeLabel(client, "Label3", QStringLiteral("Add a javascript redirect or meta-refresh to your webpage"),
              twipsRect(5520, 4920, 2175, 495));

    m_panelOn = MakeButton(client, "cmdACPon", QStringLiteral("ON"), twipsRect(2640, 5160, 495, 195));
    m_panelOff = MakeButton(client, "cmdACPoff", QStringLiteral("OFF"), twipsRect(3240, 5160, 495, 195));
    connect(m_panelOn, &QPushButton::clicked, this, &GeneratorWindow::turnRedirectPanelOn);
    connect(m_panelOff, &QPushButton::clicked, this, &GeneratorWindow::turnRedirectPanelOff);

    const QFont tinySerif = DesignFont(QStringLiteral("MS Serif"), 6);
    MakeLabel(client, "Label6", QStringLiteral("Status:"), twipsRect(3960, 5160, 375, 135))->setFont(tinySerif);
    m_panelStatus = MakeLabel(client, "lblACP", QString(), twipsRect(4320, 5160, 375, 135));
    m_panelStatus->setFont(tinySerif);

    auto* urlLabel = MakeLabel(client, "Label4", QStringLiteral("Redirect or Refresh URL/Webpage."), twipsRect(2640, 5400, 2655, 255));
    auto* secondsLabel = MakeLabel(client, "Label5", QStringLiteral("Timer:Seconds"), twipsRect(5400, 5400, 1095, 255));

    auto* type = Place(new QGroupBox(QStringLiteral("Type"), client), "Frame1", twipsRect(6600, 5400, 1095, 855));
    m_java = Place(new QRadioButton(QStringLiteral("Java"), type), "optJava", twipsRect(120, 240, 735, 195));
    m_meta = Place(new QRadioButton(QStringLiteral("Meta"), type), "optMeta", twipsRect(120, 480, 735, 195));

    m_redirectUrl = MakeLineEdit(client, "txtRedirectURL", FromUtf8(DefaultRedirectUrl), twipsRect(2640, 5640, 3375, 285));
    NameAfterLabel(m_redirectUrl, urlLabel);
    m_redirectSeconds = MakeLineEdit(client, "txtJavatime", FromUtf8(DefaultRedirectSeconds), twipsRect(6120, 5640, 375, 285));
    NameAfterLabel(m_redirectSeconds, secondsLabel);

    // The panel's outline; it has no right edge.
    const auto outline = [client](const char* name, QPoint from, QPoint to) {
        auto* line = new StraightLine(client, from, to);
        line->setObjectName(QLatin1String(name));
    };
    outline("Line1", {2520, 4800}, {7680, 4800});
    outline("Line4", {2520, 6000}, {2520, 4800});
    outline("Line5", {2520, 6000}, {6480, 6000});
    outline("Line2", {6480, 6240}, {6480, 6000});

    turnRedirectPanelOff();
}

void GeneratorWindow::buildOutput(QWidget* client)
{
    auto* outputLabel = MakeLabel(client, "lblOutput",
                            QStringLiteral("Copy and Paste below Meta Tag Code into webpage in HEAD Section."),
                            twipsRect(120, 6120, 6375, 255));
    outputLabel->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75));

    m_output = Place(new CrLfTextEdit(client), "txtOutput2", twipsRect(0, 6360, 7695, 1335));
    m_output->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_output->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_output->setTabChangesFocus(true);
    NameAfterLabel(m_output, outputLabel);

    m_exit = MakeButton(client, "cmdReturn", QStringLiteral("EXIT"), twipsRect(2760, 7680, 2175, 255));
    connect(m_exit, &QPushButton::clicked, this, &EndProgram);
}

void GeneratorWindow::buildMenus()
{
    const auto addItem = [this](QMenu* menu, const char* name, const QString& caption, auto action) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(QLatin1String(name));
        item->setMenuRole(QAction::NoRole);
        connect(item, &QAction::triggered, this, action);
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    addItem(file, "mnuCreate", QStringLiteral("&Create Meta Tags"), [this] { createMetaTags(); });
    addItem(file, "mnuExit", QStringLiteral("E&xit"), [] { EndProgram(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    addItem(help, "mnuMeta", QStringLiteral("&Meta Tag Manual"), [] { ShowManualWindow(); });
    addItem(help, "mnuTitle", QStringLiteral("&Title Secrets"), [] { ShowWritingTip(WritingTip::TitleSecrets); });
    addItem(help, "mnuDescription", QStringLiteral("&Description Secrets"),
            [] { ShowWritingTip(WritingTip::DescriptionSecrets); });
    addItem(help, "mnuKeyword", QStringLiteral("&Keyword Secrets"), [] { ShowWritingTip(WritingTip::KeywordSecrets); });

    QMenu* about = menuBar()->addMenu(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    addItem(about, "mnuQuobi", QStringLiteral("#1 &QUOBI"), [] { ShowAboutWindow(); });
}

void GeneratorWindow::setTabOrder()
{
    const QList<QWidget*> order{
        m_title, m_description, m_keywords, m_create, m_exit, m_emblem,
        m_titleTip, m_descriptionTip, m_keywordsTip,
        m_class, m_robots, m_rating, m_revisit, m_author, m_replyTo, m_copyright,
        m_output,
        m_authorChecked, m_replyToChecked, m_copyrightChecked,
        m_classChecked, m_ratingChecked, m_robotsChecked, m_revisitChecked,
        m_redirectUrl, m_redirectSeconds, m_java, m_meta, m_panelOn, m_panelOff,
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

MetaTagInput GeneratorWindow::snapshot() const
{
    MetaTagInput input;
    input.Title = ToUtf8(m_title->text());
    input.Description = m_description->crlfUtf8();
    input.Keywords = m_keywords->crlfUtf8();
    input.Robots = ToUtf8(m_robots->currentText());
    input.Revisit = ToUtf8(m_revisit->text());
    input.Rating = ToUtf8(m_rating->currentText());
    input.Classification = ToUtf8(m_class->currentText());
    input.Author = ToUtf8(m_author->text());
    input.Copyright = ToUtf8(m_copyright->text());
    input.ReplyTo = ToUtf8(m_replyTo->text());
    input.RedirectUrl = ToUtf8(m_redirectUrl->text());
    input.RedirectSeconds = ToUtf8(m_redirectSeconds->text());
    input.ClassChecked = IsTicked(m_classChecked);
    input.RatingChecked = IsTicked(m_ratingChecked);
    input.RobotsChecked = IsTicked(m_robotsChecked);
    input.RevisitChecked = IsTicked(m_revisitChecked);
    input.AuthorChecked = IsTicked(m_authorChecked);
    input.ReplyToChecked = IsTicked(m_replyToChecked);
    input.CopyrightChecked = IsTicked(m_copyrightChecked);
    input.JavaSelected = m_java->isChecked();
    input.MetaSelected = m_meta->isChecked();
    input.RedirectUrlEnabled = m_redirectUrl->isEnabled();
    return input;
}

void GeneratorWindow::createMetaTags()
{
    const MetaTagResult result = ComposeMetaTags(snapshot());

    // Each warning's box runs its own event loop. When it closes, the window
    // may be gone or hidden by the end of the program; then nothing follows.
    const QPointer<GeneratorWindow> self(this);
    for (MetaTagWarning warning : result.Warnings) {
        ShowMessage(FromUtf8(WarningMessage(warning)), FromUtf8(WarningTitle(warning)));
        if (!self || !isVisible())
            return;
    }
    m_output->setCrlfUtf8(result.Text);
}

void GeneratorWindow::turnRedirectPanelOn()
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_java, m_meta, m_redirectUrl, m_redirectSeconds})
        control->setEnabled(true);
    m_java->setChecked(true);
    showRedirectStatus(QStringLiteral("ON"), PanelOnColour);
}

void GeneratorWindow::turnRedirectPanelOff()
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_java, m_meta, m_redirectUrl, m_redirectSeconds})
        control->setEnabled(false);
    // Exclusive option buttons refuse to clear the checked one; lift the
    // exclusivity for a moment to leave neither selected.
    for (QRadioButton* option : {m_java, m_meta}) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    showRedirectStatus(QStringLiteral("OFF"), PanelOffColour);
}

void GeneratorWindow::showRedirectStatus(const QString& caption, const QColor& background)
{
    m_panelStatus->setText(caption);
    SetBackground(m_panelStatus, background);
}
