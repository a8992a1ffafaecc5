#pragma once

#include <QXmlStreamReader>

// Internal entities are expanded by the parser, so a small document can grow
// without bound: readers of documents from elsewhere refuse a document type
// that declares any. A document type without declarations is harmless.
inline bool declaresEntities(const QXmlStreamReader &xml)
{
    return xml.tokenType() == QXmlStreamReader::DTD
           && (!xml.entityDeclarations().isEmpty() || xml.text().contains(QLatin1String("<!ENTITY")));
}
