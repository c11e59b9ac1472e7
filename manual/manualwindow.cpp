#include "manual/manualwindow.h"

#include "common/accessiblename.h"
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/fixedlayout.h"
#include "common/messagebox.h"
#include "common/picture.h"
#include "common/singlewindow.h"
#include "common/twips.h"
#include "generator/generatorwindow.h"
#include "manual/manualprinter.h"
#include "manual/manualtext.h"
#include "manual/tabstop.h"

#include <QEventLoopLocker>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

const QColor BannerBackground(64, 64, 64);

} // namespace

void ShowManualWindow()
{
    static QPointer<ManualWindow> window;
    ShowOnlyWindow(window);
}

ManualWindow::ManualWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmHelpMeta"));
    setWindowTitle(QStringLiteral("#1 QUOBI Meta Tag Manual"));

    buildBanner();
    buildManual();
    buildButtons();

    QWidget::setTabOrder(m_manual, m_banner);
    QWidget::setTabOrder(m_banner, m_print);
    QWidget::setTabOrder(m_print, m_return);

    // The client area has its fixed size and opens centred on the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, twipsSize(7335, 6765),
                                    screen->availableGeometry()));

    m_manual->setFocus();
}

void ManualWindow::buildBanner()
{
    // A black band across the top; the banner lies over its middle.
    auto* band = Place(new QLabel(this), "Label2", twipsRect(0, 0, 7335, 1215));
    SetBackground(band, Qt::black);

    // Like any picture box the banner takes the focus in its turn.
    m_banner = Place(new QLabel(this), "Picture1", twipsRect(840, 0, 5655, 1215));
    m_banner->setPixmap(NaturalSizePicture(QStringLiteral(":/images/banner.jpg")));
    m_banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetBackground(m_banner, BannerBackground);
    m_banner->setFocusPolicy(Qt::StrongFocus);
    m_banner->setAccessibleName(QStringLiteral("#1 QUOBI Meta Tag Generator banner"));

    m_heading = Place(new QLabel(QStringLiteral("META TAG MANUAL"), this), "Label1",
                      twipsRect(0, 1200, 7335, 375));
    m_heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_heading->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 18, true, true));
    m_heading->setAutoFillBackground(true); // opaque, in the window's face colour
}

void ManualWindow::buildManual()
{
    m_manual = Place(new CrLfTextEdit(this), "txtMetaManual", twipsRect(0, 1680, 7335, 4695));
    NameAfterLabel(m_manual, m_heading);
    m_manual->setCrlfText(ManualText());

    // Read-only, yet the keyboard still moves through the text and selects.
    m_manual->setReadOnly(true);
    m_manual->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_manual->setTabChangesFocus(true);

    m_manual->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_manual->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_manual->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_manual->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_manual->setTabStopDistance(TabStopDistance(QFontMetricsF(m_manual->font())));

    m_manual->moveCursor(QTextCursor::Start);
}

void ManualWindow::buildButtons()
{
    m_print = MakeButton(this, "cmdPrint", QStringLiteral("Print META TAG Manual"), twipsRect(1200, 6360, 1935, 375));
    m_return = MakeButton(this, "cmdReturn", QStringLiteral("Return To Meta Tag Generator"),
                          twipsRect(3720, 6360, 2415, 375));
    connect(m_print, &QPushButton::clicked, this, &ManualWindow::printManual);
    connect(m_return, &QPushButton::clicked, this, &ManualWindow::returnToGenerator);
}

void ManualWindow::printManual()
{
    // The box is read-only, so its text is the whole manual whatever is
    // scrolled into view or selected.
    const PrintOutcome outcome = PrintOnDefaultPrinter(m_manual->crlfText(), ApplicationTitle());
    if (!outcome.problem.isEmpty())
        ShowMessage(QStringLiteral("The META TAG Manual was not printed.\n\n%1").arg(outcome.problem));
    else if (outcome.waitsInStoppedQueue)
        ShowMessage(QStringLiteral("The META TAG Manual is waiting in the queue of the printer \"%1\", which is "
                                   "stopped. It will print when the printer is started again.")
                        .arg(outcome.printerName));
}

void ManualWindow::returnToGenerator()
{
    // For a moment no window may be open: hold the event loop so the program
    // does not end between closing this window and showing the generator.
    const QEventLoopLocker keepRunning;
    close();
    ShowGeneratorWindow();
}
