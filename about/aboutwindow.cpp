#include "about/aboutwindow.h"

#include "about/startsysinfo.h"
#include "buildinfo.h"
#include "common/application.h"
#include "common/fixedlayout.h"
#include "common/picture.h"
#include "common/singlewindow.h"
#include "common/straightline.h"
#include "common/twips.h"
#include "generator/generatorwindow.h"

#include <QEventLoopLocker>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int StartTimerInterval = 10000; // milliseconds

} // namespace

void ShowAboutWindow()
{
    static QPointer<AboutWindow> window;
    ShowOnlyWindow(window); // a dialog without a parent opens centred on the screen
}

// An ordinary top-level window, not a dialog: a dialog without an owner is
// made transient for the whole program on X11, and window managers may then
// keep it above the generator window for good. It stays a QDialog for OK as
// the default button that answers Enter.
AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("#1 QUOBI Meta Tag Generator"));
    setFixedSize(twipsSize(5655, 4035));
    setSizeGripEnabled(false);

    // The banner box is wider than the window and is cut off at its right.
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Picture1"));
    banner->setGeometry(twipsRect(0, 0, 5775, 1215));
    banner->setPixmap(NaturalSizePicture(QStringLiteral(":/images/banner.jpg")));
    banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetBackground(banner, QColor(64, 64, 64));
    banner->setFocusPolicy(Qt::StrongFocus);
    banner->setAccessibleName(QStringLiteral("#1 QUOBI Meta Tag Generator banner"));

    auto* version = MakeLabel(this, "lblVersion", QStringLiteral("Version 1.4"), twipsRect(240, 1200, 5325, 225));
    version->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 9.75));

    auto* description = MakeLabel(this, "lblDescription",
                                  QStringLiteral("Generates Meta Tags for your webpages for total search engine optimization."),
                                  twipsRect(240, 1440, 5325, 690));
    description->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 12));
    SetTextColour(description, Qt::black);

    // The etched rule: a wide white line with a grey one drawn over its top.
    auto* highlight = new StraightLine(this, {105, 2160}, {5654, 2160}, 2, Qt::white);
    highlight->setObjectName(QStringLiteral("Line1_0"));
    auto* shadow = new StraightLine(this, {90, 2160}, {5654, 2160}, 1, QColor(128, 128, 128));
    shadow->setObjectName(QStringLiteral("Line1_1"));

    auto* disclaimer = MakeLabel(this, "lblDisclaimer", QString::fromUtf8(BuildInfo::LegalWarning),
                                 twipsRect(240, 2265, 3870, 825));
    SetTextColour(disclaimer, Qt::black);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(twipsRect(4320, 2280, 1260, 345));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &AboutWindow::closeAndShowGenerator);

    auto* sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    sysInfo->setGeometry(twipsRect(4320, 2760, 1245, 345));
    connect(sysInfo, &QPushButton::clicked, this, &AboutWindow::startSysInfo);

    auto* name = MakeLabel(this, "lblName", QString::fromUtf8(BuildInfo::MakerName), twipsRect(120, 3120, 2295, 375));
    name->setFont(DesignFont(QStringLiteral("Times New Roman"), 15.75, true, true));
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* contact = MakeLabel(this, "Label5", QStringLiteral("CONTACT US HERE:"), twipsRect(3600, 3240, 1935, 255));
    contact->setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    MakeLabel(this, "Label1", QString::fromUtf8(BuildInfo::MakerStreet), twipsRect(240, 3480, 2415, 255));
    MakeLabel(this, "Label3", QString::fromUtf8(BuildInfo::MakerPhone), twipsRect(3840, 3480, 1215, 255));
    MakeLabel(this, "Label2", QString::fromUtf8(BuildInfo::MakerTown), twipsRect(240, 3720, 1815, 255));
    MakeLabel(this, "Label4", QString::fromUtf8(BuildInfo::MakerEmail), twipsRect(3360, 3720, 2295, 255));

    QWidget::setTabOrder(ok, sysInfo);
    QWidget::setTabOrder(sysInfo, banner);
    ok->setFocus();

    m_startTimer = new QTimer(this);
    m_startTimer->setObjectName(QStringLiteral("tmrStart"));
    m_startTimer->setInterval(StartTimerInterval);
    m_startTimer->setSingleShot(true);
    m_startTimer->setTimerType(Qt::PreciseTimer); // ten seconds, not "about ten"
    connect(m_startTimer, &QTimer::timeout, this, &AboutWindow::closeAndShowGenerator);

    load();
}

QString AboutWindow::versionText()
{
    return QStringLiteral("Version %1.%2.%3")
        .arg(BuildInfo::VersionMajor)
        .arg(BuildInfo::VersionMinor)
        .arg(BuildInfo::VersionRevision);
}

void AboutWindow::load()
{
    setWindowTitle(QStringLiteral("About #1 QUOBI Meta Tag Generator"));
    findChild<QLabel*>(QStringLiteral("lblVersion"))->setText(versionText());
    m_startTimer->start();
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
    // For a moment no window is open: hold the event loop so the program
    // does not end between closing this window and showing the next.
    const QEventLoopLocker keepRunning;
    close();
    ShowGeneratorWindow();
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
