#include "common/application.h"

#include "buildinfo.h"
#include "common/picture.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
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

// Alt with a character types nothing into a field. No caption and no menu
// title carries an access key, so Qt would otherwise insert the letter of
// any Alt chord that no shortcut took, and a user who presses Alt+F out of
// habit would find an "f" in the page's title. Alt+S still presses "&System
// Info..." (shortcuts come before the key press), an open menu still takes
// its items' access keys (menus are no fields), and AltGr still types its
// characters: they come with the level-three shift, not with Alt, or with
// Ctrl+Alt where the keyboard reports AltGr so.
class AltChordFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if (!modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::ControlModifier) || key->text().isEmpty()
            || !key->text().at(0).isPrint())
            return false;
        // The widgets that take typed text: text boxes and the fields of
        // editable combo boxes.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        return widget && widget->testAttribute(Qt::WA_InputMethodEnabled);
    }
};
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
    application.installEventFilter(new AltChordFilter(&application));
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
