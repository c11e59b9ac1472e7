#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

// A straight line drawn on a window between two points in its parent's
// pixels, like the outline of the generator window's redirect panel or the
// About window's etched rule. It takes no focus and lets clicks through.
class StraightLine : public QWidget {
    Q_OBJECT
public:
    // An invalid colour draws in the palette's text colour.
    StraightLine(QWidget* parent, QPoint from, QPoint to, int penWidth = 1, QColor colour = QColor());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_from; // in the parent's pixels
    QPoint m_to;
    int m_penWidth;
    QColor m_colour;
};
