// Program-wide set-up shared by the program's entry and the window tests.
#pragma once

#include <QFont>
#include <QString>

class QApplication;

// Maps the design's Windows font faces onto installed faces, sets the default
// font and the window icon every window carries.
void SetUpApplication(QApplication& application);

// A font by its design face, point size and style.
QFont DesignFont(const QString& face, qreal pointSize, bool bold = false, bool italic = false);

// The application title (the program's short name), as a QString.
QString ApplicationTitle();

// Ends the program at once: every window closes, no question is asked and no
// further event runs.
void EndProgram();
