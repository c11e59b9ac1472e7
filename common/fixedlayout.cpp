#include "common/fixedlayout.h"

#include "common/crlftextedit.h"
#include "common/picture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <qdrawutil.h>

#include <limits>

namespace {

// Labels are drawn on the window's own surface; every other control is a
// window of its own, picture boxes included, which take the focus.
bool IsDrawnOnWindow(const QWidget* widget)
{
    return qobject_cast<const QLabel*>(widget) && widget->focusPolicy() == Qt::NoFocus;
}

// Puts the label under the lowest of its siblings that is a window of its
// own, and so under all of them, while it stays above the labels made
// before it. A widget's children are kept in their stacking order, the
// lowest first.
void LayOnWindowSurface(QLabel* label)
{
    for (QObject* sibling : label->parentWidget()->children()) {
        auto* widget = qobject_cast<QWidget*>(sibling);
        if (widget && widget != label && !IsDrawnOnWindow(widget)) {
            label->stackUnder(widget);
            return;
        }
    }
}

// A frame drawn as the program's frames are: an etched outline whose top
// edge runs through the middle of the caption's line, and the caption on
// it, a little in from the left, its background breaking the outline.
class CaptionedFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int outlineTop = metrics.height() / 2;
        qDrawShadeRect(&painter, rect().adjusted(0, outlineTop, 0, 0), palette(), true, 1, 0);

        constexpr int CaptionLeft = 6;
        constexpr int CaptionMargin = 2; // the background beyond the text on either side
        const QString caption = title();
        const QRect captionBox(CaptionLeft, 0, metrics.horizontalAdvance(caption) + 2 * CaptionMargin,
                               metrics.height());
        painter.fillRect(captionBox, palette().brush(backgroundRole()));
        style()->drawItemText(&painter, captionBox.adjusted(CaptionMargin, 0, -CaptionMargin, 0),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextHideMnemonic, palette(), isEnabled(), caption,
                              foregroundRole());
    }
};

} // namespace

void CentreOnScreen(QWidget* window, QSize clientSize)
{
    const QScreen* screen = window->screen();
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, clientSize, screen->availableGeometry()));
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* label = Place(new QLabel(caption, parent), name, geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    LayOnWindowSurface(label);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* button = Place(new QPushButton(caption, parent), name, geometry);
    button->setAutoDefault(false);
    return button;
}

QLabel* MakePictureBox(QWidget* parent, const char* name, QRect geometry, const QString& picture,
                       const QColor& background, const QString& accessibleName)
{
    auto* box = Place(new QLabel(parent), name, geometry);
    box->setPixmap(NaturalSizePicture(picture));
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetBackground(box, background);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setAccessibleName(accessibleName);
    return box;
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

QComboBox* MakeComboBox(QWidget* parent, const char* name, const QStringList& entries, const QString& initialText,
                        QRect geometry)
{
    auto* combo = Place(new QComboBox(parent), name, geometry);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->addItems(entries);
    combo->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    combo->setCurrentIndex(-1);
    combo->setEditText(initialText);
    return combo;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    return Place(new QCheckBox(caption, parent), name, geometry);
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    return Place(new CaptionedFrame(caption, parent), name, geometry);
}

QRadioButton* MakeOptionButton(QGroupBox* frame, const char* name, const QString& caption, QRect geometry)
{
    auto* option = Place(new QRadioButton(caption, frame), name, geometry);
    // Qt hands Tab's stop in an exclusive group to the option that last
    // took the focus, and keeps it there when the program selects another;
    // the stop follows the selection instead.
    QObject::connect(option, &QRadioButton::toggled, option, [option](bool selected) {
        if (!selected)
            return;
        for (QRadioButton* other : option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
            const Qt::FocusPolicy policy = other->focusPolicy();
            other->setFocusPolicy(other == option ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                  : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    });
    return option;
}

void SetBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}
