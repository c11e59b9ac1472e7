/*
 * Maps a tip to its title and to a UTF-8 text file in the program's Qt resources, then shows the
 * two together in a message box.
 */
#include "generator/writingtips.h"

#include "common/messagebox.h"

#include <QFile>

namespace {
const char* ResourcePath(WritingTip tip)
{
    // There is no default label, so the compiler can warn when a new tip has no case here.
    switch (tip) {
    case WritingTip::TitleSecrets:
        return ":/tips/title.txt";
    case WritingTip::DescriptionSecrets:
        return ":/tips/description.txt";
    case WritingTip::KeywordSecrets:
        return ":/tips/keywords.txt";
    }
    return "";
}
} // namespace

QString WritingTipTitle(WritingTip tip)
{
    switch (tip) {
    case WritingTip::TitleSecrets:
        return QStringLiteral("#1 QUOBI TITLE SECRETS");
    case WritingTip::DescriptionSecrets:
        return QStringLiteral("#1 QUOBI DESCRIPTION SECRETS");
    case WritingTip::KeywordSecrets:
        return QStringLiteral("#1 QUOBI KEYWORD SECRETS");
    }
    return {};
}

QString WritingTipText(WritingTip tip)
{
    QFile file(QString::fromLatin1(ResourcePath(tip)));
    // An unopened file yields an empty text, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void ShowWritingTip(WritingTip tip)
{
    ShowMessage(WritingTipText(tip), WritingTipTitle(tip));
}
