#pragma once

#include <QString>

// Shows an application-modal message box with the text, one OK button and no
// icon, and returns once the user has closed it. An empty title means the
// application title.
void ShowMessage(const QString& text, const QString& title = QString());
