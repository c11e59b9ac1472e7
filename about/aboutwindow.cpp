#include "about/aboutwindow.h"

#include "about/startsysinfo.h"
#include "buildinfo.h"
#include "common/application.h"
#include "common/fixedlayout.h"
#include "common/programwindows.h"
#include "common/singlewindow.h"
#include "common/straightline.h"
#include "common/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int StartTimerInterval = 10000; // milliseconds

} // namespace

// Opens the About window, or brings it to the front when it is open (its
// ten-second count goes on).
void ShowAboutWindow()
{
    static QPointer<AboutWindow> window;
    ShowOnlyWindow(window);
}

// An ordinary top-level window, not a dialog: a dialog without an owner is
// made transient for the whole program on X11, and window managers may then
// keep it above the generator window for good. It stays a QDialog for OK as
// the default button that answers Enter.
AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(AboutWindowName);
    // The final caption and version text at once: nothing shows the window
    // before they are in place.
    setWindowTitle(QStringLiteral("About #1 QUOBI Meta Tag Generator"));
    // The client area has its fixed size and opens centred on the screen,
    // each time the window is made. Left to itself, Qt would centre a guess
    // at the window's frame instead, which lands the client area off centre.
    setFixedSize(TwipsSize(5655, 4035));
    CentreOnScreen(this, size());
    setSizeGripEnabled(false);

    // The banner box is wider than the window and is cut off at its right.
    auto* Picture1 =
        MakePictureBox(this, "Picture1", TwipsRect(0, 0, 5775, 1215), QStringLiteral(":/images/banner.jpg"),
                       QColor(64, 64, 64), QStringLiteral("#1 QUOBI Meta Tag Generator banner"));

    auto* lblVersion = MakeLabel(this, "lblVersion", versionText(), TwipsRect(240, 1200, 5325, 225));
    lblVersion->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75));

    auto* lblDescription =
        MakeLabel(this, "lblDescription",
                  QStringLiteral("Generates Meta Tags for your webpages for total search engine optimization."),
                  TwipsRect(240, 1440, 5325, 690));
    lblDescription->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 12));
    SetTextColour(lblDescription, Qt::black);

    // The etched rule: a wide white line with a grey one drawn over its top.
    auto* highlight = new StraightLine(this, TwipsPoint(105, 2160), TwipsPoint(5654, 2160), 2, Qt::white);
    highlight->setObjectName(QStringLiteral("Line1_0"));
    auto* shadow = new StraightLine(this, TwipsPoint(90, 2160), TwipsPoint(5654, 2160), 1, QColor(128, 128, 128));
    shadow->setObjectName(QStringLiteral("Line1_1"));

    auto* lblDisclaimer =
        MakeLabel(this, "lblDisclaimer", QString::fromUtf8(BuildInfo::LegalWarning), TwipsRect(240, 2265, 3870, 825));
    SetTextColour(lblDisclaimer, Qt::black);

    auto* cmdOK = Place(new QPushButton(QStringLiteral("OK"), this), "cmdOK", TwipsRect(4320, 2280, 1260, 345));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &AboutWindow::closeAndShowGenerator);

    auto* cmdSysInfo =
        Place(new QPushButton(QStringLiteral("&System Info..."), this), "cmdSysInfo", TwipsRect(4320, 2760, 1245, 345));
    connect(cmdSysInfo, &QPushButton::clicked, this, &AboutWindow::startSysInfo);

    auto* lblName =
        MakeLabel(this, "lblName", QString::fromUtf8(BuildInfo::MakerName), TwipsRect(120, 3120, 2295, 375));
    lblName->setFont(DesignFont(QStringLiteral("Times New Roman"), 15.75, true, true));
    lblName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* Label5 = MakeLabel(this, "Label5", QStringLiteral("CONTACT US HERE:"), TwipsRect(3600, 3240, 1935, 255));
    Label5->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    MakeLabel(this, "Label1", QString::fromUtf8(BuildInfo::MakerStreet), TwipsRect(240, 3480, 2415, 255));
    MakeLabel(this, "Label3", QString::fromUtf8(BuildInfo::MakerPhone), TwipsRect(3840, 3480, 1215, 255));
    MakeLabel(this, "Label2", QString::fromUtf8(BuildInfo::MakerTown), TwipsRect(240, 3720, 1815, 255));
    MakeLabel(this, "Label4", QString::fromUtf8(BuildInfo::MakerEmail), TwipsRect(3360, 3720, 2295, 255));

    setTabOrder(cmdOK, cmdSysInfo);
    setTabOrder(cmdSysInfo, Picture1);
    cmdOK->setFocus();

    // The ten seconds count from the window's making.
    tmrStart = new QTimer(this);
    tmrStart->setObjectName(QStringLiteral("tmrStart"));
    tmrStart->setInterval(StartTimerInterval);
    tmrStart->setSingleShot(true);
    tmrStart->setTimerType(Qt::PreciseTimer); // ten seconds, not "about ten"
    connect(tmrStart, &QTimer::timeout, this, &AboutWindow::closeAndShowGenerator);
    tmrStart->start();
}

QString AboutWindow::versionText()
{
    return QStringLiteral("Version ") + QString::fromLatin1(BuildInfo::VersionText);
}

void AboutWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc goes on to the generator window like OK. QDialog would turn it into
    // reject(), the path the close box takes, which only closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeAndShowGenerator();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AboutWindow::closeAndShowGenerator()
{
    // The launcher's message box may be open inside a click of System Info
    // when the ten seconds run out; the window must outlive that click, so
    // it closes as soon as the click is over.
    if (m_sysInfoRunning) {
        m_closeWhenSysInfoDone = true;
        return;
    }
    CloseAndShowGenerator(this);
}

void AboutWindow::startSysInfo()
{
    m_sysInfoRunning = true;
    StartSysInfo();
    m_sysInfoRunning = false;
    // A window hidden meanwhile belongs to a program that is ending.
    if (m_closeWhenSysInfoDone && isVisible())
        closeAndShowGenerator();
}
