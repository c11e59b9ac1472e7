#include "manual/manualtext.h"

#include "buildinfo.h"

#include <QFile>

QString ManualText()
{
    // The manual is compiled in; its contact lines are placeholders so that
    // the maker's details come from one place, the build settings. The
    // telephone number stands in two places and is filled in both.
    static const QString text = [] {
        QFile file(QStringLiteral(":/manual/manual.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QString manual = QString::fromUtf8(file.readAll());
        const std::pair<const char*, const char*> contactLines[] = {
            {"{{MakerEmail}}", BuildInfo::MakerEmail},           {"{{MakerPhone}}", BuildInfo::MakerPhone},
            {"{{MakerWebsite}}", BuildInfo::MakerWebsite},       {"{{MakerName}}", BuildInfo::MakerName},
            {"{{MakerStreet}}", BuildInfo::MakerStreet},         {"{{MakerTown}}", BuildInfo::MakerTown},
            {"{{MakerAdminEmail}}", BuildInfo::MakerAdminEmail}, {"{{CopyrightLine}}", BuildInfo::CopyrightLine},
        };
        for (const auto& [placeholder, value] : contactLines)
            manual.replace(QLatin1String(placeholder), QString::fromUtf8(value));
        return manual;
    }();
    return text;
}
