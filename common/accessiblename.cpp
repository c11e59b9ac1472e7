#include "common/accessiblename.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

void NameAfterCaption(QWidget* field, const QString& caption)
{
    field->setAccessibleName(caption);
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        combo->lineEdit()->setAccessibleName(caption);
        combo->view()->setAccessibleName(caption);
    }
}

void NameAfterLabel(QWidget* field, QLabel* label)
{
    label->setBuddy(field);
    NameAfterCaption(field, label->text());
}
