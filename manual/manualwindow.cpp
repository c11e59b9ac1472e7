#include "manual/manualwindow.h"

#include "common/accessiblename.h"
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/fixedlayout.h"
#include "common/messagebox.h"
#include "common/programwindows.h"
#include "common/singlewindow.h"
#include "common/twips.h"
#include "manual/manualprinter.h"
#include "manual/manualtext.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

const QColor BannerBackground(64, 64, 64);

} // namespace

// Opens the manual window centred on the screen, or brings it forward
// unchanged (place, scroll position, selection) when it is open.
void ShowManualWindow()
{
    static QPointer<ManualWindow> window;
    ShowOnlyWindow(window);
}

ManualWindow::ManualWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(ManualWindowName);
    setWindowTitle(QStringLiteral("#1 QUOBI Meta Tag Manual"));

    buildBanner();
    buildManual();
    buildButtons();

    setTabOrder(txtMetaManual, Picture1);
    setTabOrder(Picture1, cmdPrint);
    setTabOrder(cmdPrint, cmdReturn);

    // The client area has its fixed size and opens centred on the screen.
    CentreOnScreen(this, TwipsSize(7335, 6765));

    txtMetaManual->setFocus();
}

void ManualWindow::buildBanner()
{
    // A black band across the top; the banner lies over its middle.
    auto* Label2 = MakeLabel(this, "Label2", QString(), TwipsRect(0, 0, 7335, 1215));
    SetBackground(Label2, Qt::black);

    Picture1 = MakePictureBox(this, "Picture1", TwipsRect(840, 0, 5655, 1215), QStringLiteral(":/images/banner.jpg"),
                              BannerBackground, QStringLiteral("#1 QUOBI Meta Tag Generator banner"));

    Label1 = MakeLabel(this, "Label1", QStringLiteral("META TAG MANUAL"), TwipsRect(0, 1200, 7335, 375));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 18, true, true));
}

void ManualWindow::buildManual()
{
    txtMetaManual = Place(new CrLfTextEdit(this), "txtMetaManual", TwipsRect(0, 1680, 7335, 4695));
    NameAfterLabel(txtMetaManual, Label1);
    txtMetaManual->setCrlfText(ManualText());

    // Read-only, yet the keyboard still moves through the text and selects.
    txtMetaManual->setReadOnly(true);
    txtMetaManual->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtMetaManual->setTabChangesFocus(true);

    txtMetaManual->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtMetaManual->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtMetaManual->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMetaManual->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMetaManual->setTabStopDistance(ManualTabStopDistance(QFontMetricsF(txtMetaManual->font())));

    txtMetaManual->moveCursor(QTextCursor::Start);
}

void ManualWindow::buildButtons()
{
    cmdPrint = MakeButton(this, "cmdPrint", QStringLiteral("Print META TAG Manual"), TwipsRect(1200, 6360, 1935, 375));
    cmdReturn =
        MakeButton(this, "cmdReturn", QStringLiteral("Return To Meta Tag Generator"), TwipsRect(3720, 6360, 2415, 375));
    connect(cmdPrint, &QPushButton::clicked, this, &ManualWindow::printManual);
    connect(cmdReturn, &QPushButton::clicked, this, &ManualWindow::returnToGenerator);
}

void ManualWindow::printManual()
{
    // The box is read-only, so its text is the whole manual whatever is
    // scrolled into view or selected.
    const PrintOutcome outcome = PrintOnDefaultPrinter(txtMetaManual->crlfText(), ApplicationTitle());
    if (!outcome.Problem.isEmpty())
        ShowMessage(QStringLiteral("The META TAG Manual was not printed.\n\n%1").arg(outcome.Problem));
    else if (outcome.WaitsInStoppedQueue)
        ShowMessage(QStringLiteral("The META TAG Manual is waiting in the queue of the printer \"%1\", which is "
                                   "stopped. It will print when the printer is started again.")
                        .arg(outcome.PrinterName));
}

void ManualWindow::returnToGenerator()
{
    CloseAndShowGenerator(this);
}
