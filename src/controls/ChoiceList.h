#pragma once

class QComboBox;
class QString;

// Fills a pop-up menu or combo box from a window design's item list: items
// separated by carriage returns, a "-" item is a separator (it still counts as
// an item, as the designs' indexes expect). Empty items are skipped.
void fillChoices(QComboBox *box, const QString &items);
