#include "common/straightline.h"

#include <QPainter>

#include <algorithm>

namespace {

// The pixels from one end of the line to the other, both ends included,
// whichever end comes first. (QRect(a, b).normalized() would drop both ends
// of a line given right to left or bottom to top.)
QRect Span(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

StraightLine::StraightLine(QWidget* parent, QPoint from, QPoint to, int penWidth, QColor colour)
    : QWidget(parent)
    , m_from(from)
    , m_to(to)
    , m_penWidth(penWidth)
    , m_colour(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The widget covers the line's bounding box, grown by the pen's width
    // to the right and below, where a wide pen spreads.
    setGeometry(Span(m_from, m_to).adjusted(0, 0, penWidth - 1, penWidth - 1));
}

void StraightLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = m_colour.isValid() ? m_colour : palette().color(QPalette::WindowText);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Horizontal and vertical lines only: fill the pen's band exactly, with
    // no antialiasing, so a 1-pixel line stays one pixel wide.
    const QPoint offset = geometry().topLeft();
    QRect band = Span(m_from - offset, m_to - offset);
    band.setWidth(std::max(band.width(), m_penWidth));
    band.setHeight(std::max(band.height(), m_penWidth));
    painter.drawRect(band);
}
