#pragma once

#include <QStringList>

// The fixed lists of the generator window's drop-down boxes, in the order
// they are shown.
const QStringList& SiteClassifications();
const QStringList& SiteRatings();
const QStringList& RobotsOptions();
