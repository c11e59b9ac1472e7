#pragma once

#include <QString>

// The three writing tips the generator window offers, one per main field.
enum class WritingTip { TitleSecrets, DescriptionSecrets, KeywordSecrets };

QString WritingTipTitle(WritingTip tip);
QString WritingTipText(WritingTip tip);

// Shows the tip in an application-modal message box and returns once the
// user has closed it.
void ShowWritingTip(WritingTip tip);
