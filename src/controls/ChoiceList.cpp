#include "controls/ChoiceList.h"

#include <QComboBox>
#include <QString>

void fillChoices(QComboBox *box, const QString &items)
{
    for (const QString &item : items.split(QLatin1Char('\r'), Qt::SkipEmptyParts)) {
        if (item == QLatin1String("-"))
            box->insertSeparator(box->count());
        else
            box->addItem(item);
    }
}
