#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// A URL-encoded form's fields as the server's form parser sees them.
inline QMap<QString, QString> formFields(const QByteArray &form)
{
    QMap<QString, QString> fields;
    for (const QByteArray &pair : form.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return fields;
}
