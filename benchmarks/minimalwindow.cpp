// The floor for the start-up and memory benchmarks: the least a Qt Widgets
// program does to show a window. It shows one empty window, of the About
// window's size so that both paint the same area, and ends soon after the
// window has been painted.
//
// With --with-label the window holds one line of text in a label, for
// reference: the least a window that shows any text costs, since drawing
// text first reads the system's font configuration.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int LingerAfterPaintMs = 1000; // time for a watcher to see the painted window

class MinimalWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_painted)
            QTimer::singleShot(LingerAfterPaintMs, qApp, &QCoreApplication::quit);
        m_painted = true;
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    MinimalWindow window;
    window.setWindowTitle(QStringLiteral("Minimal Qt Widgets window"));
    window.resize(377, 269);
    if (QApplication::arguments().contains(QStringLiteral("--with-label"))) {
        auto* label = new QLabel(QStringLiteral("Generates Meta Tags for your webpages."), &window);
        label->move(16, 16);
    }
    window.show();
    return QApplication::exec();
}
