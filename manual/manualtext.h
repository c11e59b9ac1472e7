#pragma once

#include <QString>

// The program's manual: plain ASCII lines, each ended by CR LF, with tabs
// that assume a stop every 8 columns. Its last section carries the maker's
// contact lines and copyright line from the build settings.
QString ManualText();
