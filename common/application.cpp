#include "common/application.h"

#include "buildinfo.h"
#include "common/picture.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

namespace {
// The icon at the sizes title bars, task bars and window switchers show, up
// to 128 logical pixels. Every size is decoded at start-up and sent to the X
// server with each window, so the 256-pixel picture, three quarters of all
// the pixels, comes in only where a screen is dense enough to need it.
QIcon ProgramIcon()
{
    const int largest = qGuiApp->devicePixelRatio() > 1.0 ? 256 : 128;
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        if (size <= largest)
            icon.addPixmap(BuildPicture(QStringLiteral(":/images/icon-%1.png").arg(size)));
    return icon;
}
} // namespace

void SetUpApplication(QApplication& application)
{
    // The layout was designed around these Windows faces; Liberation's faces
    // share their metrics closely enough for text to fit the same boxes.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Serif"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});

    QApplication::setApplicationName(QStringLiteral("metatag-generator"));
    QApplication::setApplicationDisplayName(QString());
    // Ties the windows to the desktop entry installed under this id, so
    // that the desktop shows them with the entry's name and icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(BuildInfo::ApplicationId));
    QApplication::setFont(DesignFont(QStringLiteral("MS Sans Serif"), 8.25));
    QApplication::setWindowIcon(ProgramIcon());
    application.setQuitOnLastWindowClosed(true);
}

QFont DesignFont(const QString& face, qreal pointSize, bool bold, bool italic)
{
    QFont font(face);
    font.setPointSizeF(pointSize);
    // Liberation Sans, standing in for MS Sans Serif, runs about five per
    // cent wider; narrowing it keeps every caption on the lines its box was
    // laid out for. The serif faces keep their full width, and say so: a
    // stretch left unset would be taken from the application font, which is
    // the narrowed sans face.
    font.setStretch(face == QLatin1String("MS Sans Serif") ? 95 : QFont::Unstretched);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QString ApplicationTitle()
{
    return QString::fromUtf8(BuildInfo::ApplicationTitle);
}

void EndProgram()
{
    // exit() leaves every running event loop, modal boxes' loops included,
    // so no handler or timer runs after this. Hiding first closes every
    // window at once, from the user's point of view, without close events
    // that could run handlers of their own.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
}
