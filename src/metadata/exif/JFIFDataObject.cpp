#include "metadata/exif/JFIFDataObject.h"

QString JFIFDataObject::UnitsText() const
{
    switch (units) {
    case 0: return QStringLiteral("no units");
    case 1: return QStringLiteral("dpi (Dots Per Inch)");
    case 2: return QStringLiteral("dpc (Dots per Centimeter)");
    default: return QString();
    }
}
