#pragma once

#include <QString>

// Prints plain text as one job on the system's default printer: no dialog,
// and the printing service's default font and page setup. The text's CR LF
// lines stay lines, tabs stop every ManualTabStopColumns columns, lines
// wider than the page wrap at word boundaries, and the text runs over as
// many pages as it needs.
//
// Returns, in words for the user, why no job went out; an empty string means
// the printing service took the job.
QString PrintOnDefaultPrinter(const QString& text, const QString& jobName);
