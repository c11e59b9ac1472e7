#include "common/straightline.h"

#include <QPainter>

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
    setGeometry(QRect(m_from, m_to).normalized().adjusted(0, 0, penWidth - 1, penWidth - 1));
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
    QRect band = QRect(m_from - offset, m_to - offset).normalized();
    band.setWidth(std::max(band.width(), m_penWidth));
    band.setHeight(std::max(band.height(), m_penWidth));
    painter.drawRect(band);
}
