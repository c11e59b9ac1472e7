// Program-wide set-up shared by the program's entry and the window tests.
#pragma once

#include <QFont>
#include <QString>

class QApplication;

// Maps the Windows font faces the windows were laid out with onto installed
// faces, and sets the default font and the icon that every window carries.
void SetUpApplication(QApplication& application);

// A font by its Windows face name (substituted), point size and style.
QFont DesignFont(const QString& face, qreal pointSize, bool bold = false, bool italic = false);

// The application title (the program's short name), as a QString.
QString ApplicationTitle();

// Ends the program at once: every window closes, no question is asked and no
// further event runs.
void EndProgram();
