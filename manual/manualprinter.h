#pragma once

#include <QString>

// What became of a print job.
struct PrintOutcome {
    // In words for the user, why no job went out; empty when the printing
    // service took the job.
    QString Problem;
    // The job was taken by a stopped printer: it waits in the printer's
    // queue until the printer is started again.
    bool WaitsInStoppedQueue = false;
    QString PrinterName;
};

// Prints plain text as one job on the system's default printer: no dialog,
// and the printing service's default font and page setup. The text's CR LF
// lines stay lines, tabs stop every ManualTabStopColumns columns (see
// ManualTabStopDistance), lines wider than the page wrap at word
// boundaries, and the text runs over as many pages as it needs.
PrintOutcome PrintOnDefaultPrinter(const QString& text, const QString& jobName);
