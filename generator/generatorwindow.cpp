/*
 * Builds the main window of a meta tag generator from fixed twip coordinates and turns what the
 * user enters into a block of tag text. The constructor runs the build steps, which fill the
 * member pointers that the focus order and the slots then use without a null check. The create
 * button and its menu item both lead to createMetaTags(), which copies the controls into a plain
 * MetaTagInput, has ComposeMetaTags() work on that copy, shows the warnings in turn and then fills
 * the output box. The redirect panel keeps its on or off state in its controls' own enabled and
 * checked flags, and snapshot() reads it back from there.
 */
#include "generator/generatorwindow.h"

#include "common/accessiblename.h"
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/fixedlayout.h"
#include "common/messagebox.h"
#include "common/programwindows.h"
#include "common/singlewindow.h"
#include "common/straightline.h"
#include "common/twips.h"
#include "generator/taglists.h"
#include "generator/writingtips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QColor LightGrey(224, 224, 224);
const QColor PanelOnColour(0, 255, 0);
const QColor PanelOffColour(255, 0, 0);

// An invalid QColor, such as a default-constructed one, leaves the text colour as it is; the
// background is set in either case.
void SetColours(QWidget* widget, const QColor& text, const QColor& background)
{
    if (text.isValid())
        SetTextColour(widget, text);
    SetBackground(widget, background);
}

// A check box whose first click enables its companion field for good. The
// field is named after the check box's caption.
QCheckBox* MakeOptionalTag(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                           QWidget* companion)
{
    auto* check = MakeCheckBox(parent, name, caption, geometry);
    NameAfterCaption(companion, caption);
    // clicked comes from the user and not from setChecked(), and it fires on unticking too, so a
    // field stays enabled after its box has been cleared. The tick, not the field's enabled state,
    // therefore tells whether the tag is wanted, and snapshot() passes it on separately. The
    // companion is the context object, so the connection ends with it and the captured pointer
    // cannot be used afterwards.
    QObject::connect(check, &QCheckBox::clicked, companion, [companion] { companion->setEnabled(true); });
    return check;
}

// The length is passed explicitly because a string_view need not end in a null character.
QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

// A partially checked box would count as ticked too.
bool IsTicked(const QCheckBox* check)
{
    return check->checkState() != Qt::Unchecked;
}

} // namespace

// Opens the generator window at its fixed place, or brings it to the front
// unchanged when it is open.
void ShowGeneratorWindow()
{
    // The QPointer turns null by itself when the window is deleted, so a later call sees that
    // there is no window instead of holding a dangling pointer.
    static QPointer<GeneratorWindow> window;
    ShowOnlyWindow(window);
}

// The order of the steps matters. setFocusOrder() links widgets from several build steps and needs
// all their pointers set, and buildMenus() must run before the menu bar's height is measured,
// since the size hint depends on the menus in it.
GeneratorWindow::GeneratorWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(GeneratorWindowName);
    setWindowTitle(QStringLiteral("#1 QUOBI Meta Tag Generator"));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);

    buildBanner(client);
    buildMainFields(client);
    buildOptionalTags(client);
    buildRedirectPanel(client);
    buildOutput(client);
    buildPanelOutline(client);
    buildMenus();
    setFocusOrder();

    // The client area below the menu bar has its fixed size, and its
    // corner opens at the same place on the screen every time.
    const int menuHeight = menuBar()->sizeHint().height();
    const QSize clientSize = TwipsSize(7695, 7965);
    const QPoint corner = fixedClientPosition();
    // Moving the top edge up by the menu's height and adding the same height to the window cancel
    // out for the client area. With a corner at y = 42 and a menu bar 22 pixels high, the window's
    // contents start at y = 20 and the client area still starts at 42. setGeometry() does not
    // count the window frame.
    setGeometry(corner.x(), corner.y() - menuHeight, clientSize.width(), clientSize.height() + menuHeight);

    txtTitle->setFocus();
}

// The position is a constant and not read from a live window, so the answer is the same before the
// window exists and after the user has moved it.
QPoint GeneratorWindow::fixedClientPosition()
{
    return TwipsPoint(1845, 630);
}

// The two black labels join into one panel: the first ends at 120 + 495 = 615 and the second
// starts at 600, so no gap shows between them. The picture is created last because a later sibling
// is drawn over earlier ones, and its span from 1080 to 1935 lies within the labels' 480 to 7215.
void GeneratorWindow::buildBanner(QWidget* client)
{
    auto* lblBanner = MakeLabel(client, "lblBanner", QStringLiteral("#1  QUOBI"), TwipsRect(480, 120, 6735, 495));
    lblBanner->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblBanner->setFont(DesignFont(QStringLiteral("Times New Roman"), 24, true, true));
    SetColours(lblBanner, LightGrey, Qt::black);

    auto* Label1 = MakeLabel(client, "Label1", QStringLiteral("  Meta Tag Generator"), TwipsRect(480, 600, 6735, 495));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 18));
    SetColours(Label1, LightGrey, Qt::black);

    // The emblem lies over the left part of the banner.
    Picture1 = MakePictureBox(client, "Picture1", TwipsRect(1080, 120, 855, 975), QStringLiteral(":/images/emblem.png"),
                              Qt::black, QStringLiteral("#1 QUOBI emblem"));
}

void GeneratorWindow::buildMainFields(QWidget* client)
{
    auto* lblTitle =
        MakeLabel(client, "lblTitle", QStringLiteral("TITLE - Enter the title here;"), TwipsRect(480, 1200, 2055, 255));
    cmdTitle = MakeButton(client, "cmdTitle", QStringLiteral("Title Secrets"), TwipsRect(5640, 1200, 1575, 195));
    txtTitle = MakeLineEdit(client, "txtTitle", QString(), TwipsRect(480, 1440, 6735, 285));
    NameAfterLabel(txtTitle, lblTitle);

    auto* lblDescription =
        MakeLabel(client, "lblDescription", QStringLiteral("DESCRIPTION - Enter the description here;"),
                  TwipsRect(480, 1800, 3255, 255));
    cmdDescription =
        MakeButton(client, "cmdDescription", QStringLiteral("Description Secrets"), TwipsRect(5640, 1800, 1575, 255));
    txtDescription = MakeWrappingBox(client, "txtDescription", TwipsRect(480, 2040, 6735, 495));
    NameAfterLabel(txtDescription, lblDescription);

    auto* lblKeywords =
        MakeLabel(client, "lblKeywords", QStringLiteral("KEYWORDS - Enter each keyword seperated by commas here;"),
                  TwipsRect(480, 2640, 4575, 255));
    cmdKeywords =
        MakeButton(client, "cmdKeywords", QStringLiteral("Keyword Secrets"), TwipsRect(5640, 2640, 1575, 255));
    txtKeywords = MakeWrappingBox(client, "txtKeywords", TwipsRect(480, 2880, 6735, 285));
    NameAfterLabel(txtKeywords, lblKeywords);

    // The tips need nothing from the window. Here this is just the context object, which ends the
    // connections together with the window.
    connect(cmdTitle, &QPushButton::clicked, this, [] { ShowWritingTip(WritingTip::TitleSecrets); });
    connect(cmdDescription, &QPushButton::clicked, this, [] { ShowWritingTip(WritingTip::DescriptionSecrets); });
    connect(cmdKeywords, &QPushButton::clicked, this, [] { ShowWritingTip(WritingTip::KeywordSecrets); });
}

void GeneratorWindow::buildOptionalTags(QWidget* client)
{
    auto* Label10 =
        MakeLabel(client, "Label10",
                  QStringLiteral("Check any of the optional Meta Tags below and select or enter data required."),
                  TwipsRect(120, 3360, 7455, 375));
    Label10->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label10->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75));

    // Fields first, so each check box can be wired to its companion.
    cboClass = MakeComboBox(client, "cboClass", SiteClassifications(), QStringLiteral("Select Site Classification"),
                            TwipsRect(1560, 3720, 2535, 315));
    txtAuthor =
        MakeLineEdit(client, "txtAuthor", QStringLiteral("Enter Author's  Name"), TwipsRect(5520, 3720, 2055, 285));
    cboRating = MakeComboBox(client, "cboRating", SiteRatings(), QStringLiteral("Select Site Rating"),
                             TwipsRect(1560, 4080, 2535, 315));
    txtReplyTo =
        MakeLineEdit(client, "txtReplyTo", QStringLiteral("Enter Reply To Email"), TwipsRect(5520, 4080, 2055, 285));
    cboRobots = MakeComboBox(client, "cboRobots", RobotsOptions(), QStringLiteral("Select One Option"),
                             TwipsRect(1560, 4440, 2535, 315));
    txtCopyright =
        MakeLineEdit(client, "txtCopyright", QStringLiteral("Enter Copyright Info"), TwipsRect(5520, 4440, 2055, 285));
    txtRevisit = MakeLineEdit(client, "txtRevisit", QStringLiteral("15 days"), TwipsRect(1560, 4800, 855, 285));
    // The fields start disabled to match the unticked boxes below. Disabling does not empty them:
    // snapshot() still returns a preset such as "15 days" for a box that was never ticked, so the
    // text alone does not show that a tag was asked for. The list's type is spelled out because
    // pointers to different widget classes give the compiler no common type to deduce.
    for (QWidget* field : std::initializer_list<QWidget*>{cboClass, txtAuthor, cboRating, txtReplyTo, cboRobots,
                                                          txtCopyright, txtRevisit})
        field->setEnabled(false);

    chkClass =
        MakeOptionalTag(client, "chkClass", QStringLiteral("Site Class:"), TwipsRect(120, 3720, 1215, 255), cboClass);
    chkAuthor =
        MakeOptionalTag(client, "chkAuthor", QStringLiteral("Author:"), TwipsRect(4440, 3720, 975, 255), txtAuthor);
    chkRating = MakeOptionalTag(client, "chkRating", QStringLiteral("Site Rating:"), TwipsRect(120, 4080, 1335, 255),
                                cboRating);
    chkReplyTo =
        MakeOptionalTag(client, "chkReplyTo", QStringLiteral("Email:"), TwipsRect(4440, 4080, 855, 255), txtReplyTo);
    chkRobots =
        MakeOptionalTag(client, "chkRobots", QStringLiteral("Robots:"), TwipsRect(120, 4440, 1215, 315), cboRobots);
    chkCopyright = MakeOptionalTag(client, "chkCopyright", QStringLiteral("Copyright:"),
                                   TwipsRect(4440, 4440, 1095, 255), txtCopyright);
    chkRevisit = MakeOptionalTag(client, "chkRevisit", QStringLiteral("Robots Revisit:"),
                                 TwipsRect(120, 4800, 1455, 255), txtRevisit);
}

void GeneratorWindow::buildRedirectPanel(QWidget* client)
{
    cmdOutput =
        MakeButton(client, "cmdOutput", QStringLiteral("Create Meta Tags NOW"), TwipsRect(120, 5280, 2175, 735));
    cmdOutput->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75));
    connect(cmdOutput, &QPushButton::clicked, this, &GeneratorWindow::createMetaTags);

    auto* Label2 =
        MakeLabel(client, "Label2", QStringLiteral("Advanced Control Panel"), TwipsRect(2640, 4920, 2655, 255));
    Label2->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75, true, true));
    MakeLabel(client, "Label3", QStringLiteral("Add a javascript redirect or meta-refresh to your webpage"),
              TwipsRect(5520, 4920, 2175, 495));

    cmdACPon = MakeButton(client, "cmdACPon", QStringLiteral("ON"), TwipsRect(2640, 5160, 495, 195));
    cmdACPoff = MakeButton(client, "cmdACPoff", QStringLiteral("OFF"), TwipsRect(3240, 5160, 495, 195));
    connect(cmdACPon, &QPushButton::clicked, this, &GeneratorWindow::turnRedirectPanelOn);
    connect(cmdACPoff, &QPushButton::clicked, this, &GeneratorWindow::turnRedirectPanelOff);

    const QFont tinySerif = DesignFont(QStringLiteral("MS Serif"), 6);
    MakeLabel(client, "Label6", QStringLiteral("Status:"), TwipsRect(3960, 5160, 375, 135))->setFont(tinySerif);
    // The label starts empty; turnRedirectPanelOff() at the end of this method gives it its first
    // text and colour.
    lblACP = MakeLabel(client, "lblACP", QString(), TwipsRect(4320, 5160, 375, 135));
    lblACP->setFont(tinySerif);

    auto* Label4 = MakeLabel(client, "Label4", QStringLiteral("Redirect or Refresh URL/Webpage."),
                             TwipsRect(2640, 5400, 2655, 255));
    auto* Label5 = MakeLabel(client, "Label5", QStringLiteral("Timer:Seconds"), TwipsRect(5400, 5400, 1095, 255));

    // The frame is the parent of both option buttons. That makes them exclude each other, as Qt
    // groups auto-exclusive buttons by parent, and makes their positions relative to the frame:
    // optJava at (120, 240) lies at (6720, 5640) in the client area, before any border of the
    // frame.
    auto* Frame1 = MakeFrame(client, "Frame1", QStringLiteral("Type"), TwipsRect(6600, 5400, 1095, 855));
    optJava = MakeOptionButton(Frame1, "optJava", QStringLiteral("Java"), TwipsRect(120, 240, 735, 195));
    optMeta = MakeOptionButton(Frame1, "optMeta", QStringLiteral("Meta"), TwipsRect(120, 480, 735, 195));

    txtRedirectURL =
        MakeLineEdit(client, "txtRedirectURL", FromUtf8(DefaultRedirectUrl), TwipsRect(2640, 5640, 3375, 285));
    NameAfterLabel(txtRedirectURL, Label4);
    txtJavatime =
        MakeLineEdit(client, "txtJavatime", FromUtf8(DefaultRedirectSeconds), TwipsRect(6120, 5640, 375, 285));
    NameAfterLabel(txtJavatime, Label5);

    // This must stay last, because it works on both option buttons, both text fields and the
    // status label, which have to exist by now. It sets the panel's starting state through the
    // same path as the OFF button.
    turnRedirectPanelOff();
}

void GeneratorWindow::buildPanelOutline(QWidget* client)
{
    // The redirect panel's outline; it has no right edge. Built after every
    // control, so that it lies on top: the opaque label above the output box
    // would otherwise cover the lower part of the short drop.
    const auto outline = [client](const char* name, QPoint from, QPoint to) {
        auto* line = new StraightLine(client, from, to);
        line->setObjectName(QLatin1String(name));
    };
    outline("Line1", TwipsPoint(2520, 4800), TwipsPoint(7680, 4800));
    outline("Line4", TwipsPoint(2520, 6000), TwipsPoint(2520, 4800));
    outline("Line5", TwipsPoint(2520, 6000), TwipsPoint(6480, 6000));
    // The label above the output box covers x from 120 to 6495 and y from 6120 to 6375. This drop
    // runs at x = 6480 from 6000 to 6240, so its part below 6120 is what the label would hide.
    outline("Line2", TwipsPoint(6480, 6240), TwipsPoint(6480, 6000));
}

void GeneratorWindow::buildOutput(QWidget* client)
{
    auto* lblOutput = MakeLabel(client, "lblOutput",
                                QStringLiteral("Copy and Paste below Meta Tag Code into webpage in HEAD Section."),
                                TwipsRect(120, 6120, 6375, 255));
    lblOutput->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75));

    txtOutput2 = Place(new CrLfTextEdit(client), "txtOutput2", TwipsRect(0, 6360, 7695, 1335));
    // Without wrapping, a long tag stays on one row, so the rows on screen match the lines of the
    // text; the horizontal scroll bar reaches the rest.
    txtOutput2->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOutput2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOutput2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of typing a tab character, which would trap
    // keyboard users in this box.
    txtOutput2->setTabChangesFocus(true);
    NameAfterLabel(txtOutput2, lblOutput);

    cmdReturn = MakeButton(client, "cmdReturn", QStringLiteral("EXIT"), TwipsRect(2760, 7680, 2175, 255));
    connect(cmdReturn, &QPushButton::clicked, this, &EndProgram);
}

void GeneratorWindow::buildMenus()
{
    // The action parameter is generic so that each item can pass its own lambda, with or without a
    // capture.
    const auto addItem = [this](QMenu* menu, const char* name, const QString& caption, auto action) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(QLatin1String(name));
        // On macOS, Qt moves items whose captions look like Exit or About into the application
        // menu. NoRole keeps each item in the menu it was added to.
        item->setMenuRole(QAction::NoRole);
        connect(item, &QAction::triggered, this, action);
    };

    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    addItem(mnuFile, "mnuCreate", QStringLiteral("&Create Meta Tags"), [this] { createMetaTags(); });
    addItem(mnuFile, "mnuExit", QStringLiteral("E&xit"), [] { EndProgram(); });

    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    addItem(mnuHelp, "mnuMeta", QStringLiteral("&Meta Tag Manual"), [] { ShowManualWindow(); });
    addItem(mnuHelp, "mnuTitle", QStringLiteral("&Title Secrets"), [] { ShowWritingTip(WritingTip::TitleSecrets); });
    addItem(mnuHelp, "mnuDescription", QStringLiteral("&Description Secrets"),
            [] { ShowWritingTip(WritingTip::DescriptionSecrets); });
    addItem(mnuHelp, "mnuKeyword", QStringLiteral("&Keyword Secrets"),
            [] { ShowWritingTip(WritingTip::KeywordSecrets); });

    QMenu* mnuAbout = menuBar()->addMenu(QStringLiteral("About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    addItem(mnuAbout, "mnuQuobi", QStringLiteral("#1 &QUOBI"), [] { ShowAboutWindow(); });
}

// The pairs are linked from front to back because setTabOrder(a, b) places b right after a;
// linking them in another order could pull apart a chain already made. The 30 widgets give 29
// links. Disabled widgets keep their place in the chain and are passed over while tabbing, so they
// join in once enabled. A new control belongs in this list, or its place depends on when it was
// created.
void GeneratorWindow::setFocusOrder()
{
    const QList<QWidget*> order{
        txtTitle,       txtDescription, txtKeywords, cmdOutput,    cmdReturn,  Picture1,  cmdTitle,   cmdDescription,
        cmdKeywords,    cboClass,       cboRobots,   cboRating,    txtRevisit, txtAuthor, txtReplyTo, txtCopyright,
        txtOutput2,     chkAuthor,      chkReplyTo,  chkCopyright, chkClass,   chkRating, chkRobots,  chkRevisit,
        txtRedirectURL, txtJavatime,    optJava,     optMeta,      cmdACPon,   cmdACPoff,
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Reads the controls whether or not they are enabled and decides nothing itself: unticked tags
// still carry their text next to a false flag. The two wrapping boxes go through crlfUtf8(), while
// the other texts are converted by ToUtf8().
MetaTagInput GeneratorWindow::snapshot() const
{
    MetaTagInput input;
    input.Title = ToUtf8(txtTitle->text());
    input.Description = txtDescription->crlfUtf8();
    input.Keywords = txtKeywords->crlfUtf8();
    input.Robots = ToUtf8(cboRobots->currentText());
    input.Revisit = ToUtf8(txtRevisit->text());
    input.Rating = ToUtf8(cboRating->currentText());
    input.Classification = ToUtf8(cboClass->currentText());
    input.Author = ToUtf8(txtAuthor->text());
    input.Copyright = ToUtf8(txtCopyright->text());
    input.ReplyTo = ToUtf8(txtReplyTo->text());
    input.RedirectUrl = ToUtf8(txtRedirectURL->text());
    input.RedirectSeconds = ToUtf8(txtJavatime->text());
    input.ClassChecked = IsTicked(chkClass);
    input.RatingChecked = IsTicked(chkRating);
    input.RobotsChecked = IsTicked(chkRobots);
    input.RevisitChecked = IsTicked(chkRevisit);
    input.AuthorChecked = IsTicked(chkAuthor);
    input.ReplyToChecked = IsTicked(chkReplyTo);
    input.CopyrightChecked = IsTicked(chkCopyright);
    input.JavaSelected = optJava->isChecked();
    input.MetaSelected = optMeta->isChecked();
    // The redirect panel has no flag of its own. The URL field's enabled state can stand for it
    // because the ON and OFF buttons switch all the controls in redirectControls() together.
    input.RedirectUrlEnabled = txtRedirectURL->isEnabled();
    return input;
}

void GeneratorWindow::createMetaTags()
{
    // The text is composed before the first box opens, so it reflects the controls as they were at
    // the click.
    const MetaTagResult result = ComposeMetaTags(snapshot());

    // Each warning's box runs its own event loop. When it closes, the window
    // may be gone or hidden by the end of the program; then nothing follows.
    const QPointer<GeneratorWindow> self(this);
    for (MetaTagWarning warning : result.Warnings) {
        ShowMessage(FromUtf8(WarningMessage(warning)), FromUtf8(WarningTitle(warning)));
        // The self test has to come first: once the window has been deleted, calling isVisible()
        // on it would be undefined behaviour.
        if (!self || !isVisible())
            return;
    }
    // Warnings do not hold the text back. With two warnings the user closes two boxes and then
    // sees the result; with none it appears at once. The previous text stays in place until this
    // point.
    txtOutput2->setCrlfUtf8(result.Text);
}

// The ON and OFF buttons are left out on purpose: if they were disabled along with the rest, the
// panel could not be switched on again.
QList<QWidget*> GeneratorWindow::redirectControls() const
{
    return {optJava, optMeta, txtRedirectURL, txtJavatime};
}

void GeneratorWindow::turnRedirectPanelOn()
{
    for (QWidget* control : redirectControls())
        control->setEnabled(true);
    // This also clears optMeta through the exclusivity. Pressing ON while the panel is already on
    // with Meta selected therefore goes back to Java.
    optJava->setChecked(true);
    showRedirectStatus(QStringLiteral("ON"), PanelOnColour);
}

// The URL and the seconds keep their text, so switching off and on again brings back what was
// typed, but the choice between Java and Meta is lost. While the panel is off, snapshot() reports
// neither type as selected.
void GeneratorWindow::turnRedirectPanelOff()
{
    for (QWidget* control : redirectControls())
        control->setEnabled(false);
    // Exclusive option buttons refuse to clear the checked one; lift the
    // exclusivity for a moment to leave neither selected.
    for (QRadioButton* option : {optJava, optMeta}) {
        // Each button is handled by itself, so it does not matter which one was checked. If it was
        // Meta, the pass for optJava changes nothing and the second pass clears optMeta.
        // Exclusivity must be back on afterwards, or the user could select both types at once.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    showRedirectStatus(QStringLiteral("OFF"), PanelOffColour);
}

// Sets caption and colour together so that they cannot disagree. The label is for display; the
// state that counts is in the panel's controls.
void GeneratorWindow::showRedirectStatus(const QString& caption, const QColor& background)
{
    lblACP->setText(caption);
    SetBackground(lblACP, background);
}
