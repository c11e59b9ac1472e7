#include "manual/manualprinter.h"

#include "manual/manualtext.h"

#include <QFontMetricsF>
#include <QLibrary>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#ifdef METATAG_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace {

// Lays the text out in the painter's font across the printable width of the
// page and paints it from the top left of the first page, starting a new
// page whenever the next line would not fit. Returns false when the printer
// refused a new page.
bool PaintText(QPainter& painter, QPrinter& printer, const QString& text)
{
    const QFont font = painter.font();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(ManualTabStopDistance(QFontMetricsF(font, &printer)));

    const qreal pageWidth = printer.width();
    const qreal pageHeight = printer.height();
    qreal y = 0;

    QStringList lines = text.split(QLatin1String("\r\n"));
    if (text.endsWith(QLatin1String("\r\n")))
        lines.removeLast(); // the last line's end starts no further line

    for (const QString& line : std::as_const(lines)) {
        QTextLayout layout(line, font, &printer);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine())
            row.setLineWidth(pageWidth);
        layout.endLayout();

        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine row = layout.lineAt(i);
            if (y > 0 && y + row.height() > pageHeight) {
                if (!printer.newPage())
                    return false;
                y = 0;
            }
            row.draw(&painter, QPointF(0, y)); // rows keep their layout position (0, 0)
            y += row.height();
        }
    }
    return true;
}

#ifdef METATAG_HAVE_CUPS
// Qt's CUPS print engine hands the finished document to cupsPrintFile()
// inside QPainter::end() but drops its result, so a queue that rejects the
// job or a print server that has gone away would pass unnoticed. libcups
// keeps the status of the last request per thread, and QPainter::end() ran
// on this one, so the status now is the submission's.
//
// The functions are looked up in the libcups that the print engine has
// loaded: linking libcups would load it, and the libraries it needs, at
// every start of the program.
QString CupsSubmissionProblem()
{
    QLibrary cups(QStringLiteral("cups"), 2);
    const auto lastError = reinterpret_cast<decltype(&cupsLastError)>(cups.resolve("cupsLastError"));
    const auto lastErrorString = reinterpret_cast<decltype(&cupsLastErrorString)>(cups.resolve("cupsLastErrorString"));
    if (!lastError || !lastErrorString || lastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return {};
    return QString::fromUtf8(lastErrorString());
}
#endif

} // namespace

PrintOutcome PrintOnDefaultPrinter(const QString& text, const QString& jobName)
{
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        return {QStringLiteral("There is no default printer."), false, {}};
    const QString name = defaultPrinter.printerName();
    const auto failed = [&name](const QString& problem) { return PrintOutcome{problem, false, name}; };
    // A stopped printer still takes jobs and keeps them in its queue.
    const bool stopped = defaultPrinter.state() == QPrinter::Error;

    // Everything but the job's name stays as the printer's defaults: page
    // size, margins, orientation, and the screen resolution mode, in which
    // the painter's units are the logical pixels that Qt's text layout
    // measures tab stops in.
    QPrinter printer(defaultPrinter);
    printer.setDocName(jobName);

    QPainter painter;
    if (!painter.begin(&printer))
        return failed(QStringLiteral("The printer \"%1\" could not start a job.").arg(name));
    if (!PaintText(painter, printer, text)) {
        printer.abort();
        painter.end();
        return failed(QStringLiteral("The printer \"%1\" could not start a new page.").arg(name));
    }
    // Ending the painter ends the document and hands the job over.
    painter.end();

    if (printer.printerState() == QPrinter::Error)
        return failed(QStringLiteral("The job for the printer \"%1\" failed.").arg(name));
#ifdef METATAG_HAVE_CUPS
    if (const QString problem = CupsSubmissionProblem(); !problem.isEmpty())
        return failed(QStringLiteral("The printing service did not take the job for \"%1\": %2").arg(name, problem));
#endif
    return {{}, stopped, name};
}
