#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <cstdint>

// IPTC values keyed by record-2 dataset number as decimal text ("5", "25", "120").
// A value holding line breaks stands for a repeated dataset, one repetition a line.
using IPTCDictionary = QMap<QString, QString>;

// What the IIM standard allows for a record-2 dataset: its largest size in bytes
// and whether it may repeat.
struct IIMDatasetInfo {
    uint8_t number;
    uint16_t maxBytes;
    bool repeatable;
};

// nullptr for a number the standard does not define.
const IIMDatasetInfo *iimDatasetInfo(int number);

// The dataset number a key names ("080" names 80), or -1 when the key is not a
// number from 0 to 255.
int iimDatasetNumber(const QString &key);

// An IIM stream: the envelope record's version and UTF-8 character set, the
// application record's version, and one dataset per value (per line of a
// repeatable one), in ascending dataset order. Each text is UTF-8, cut at a
// character boundary to its dataset's largest size. False with a reason when a
// key is not a dataset number or a value cannot be held by one dataset.
bool buildIIMRecord(const IPTCDictionary &values, QByteArray &record, QString &error);

// `source`, an IIM stream, with the user's values in it: each dataset the values
// name replaces every dataset of that number (in place of the first, or in
// ascending order when the source has none); every other dataset of the source
// travels byte for byte. The user's text is cut as buildIIMRecord cuts it, in
// UTF-8 unless the source's text is another set; a UTF-8 declaration is added
// when the user's text needs one. A source without datasets gives buildIIMRecord's
// record. Without `placeValues` the datasets the values name are only taken out.
bool mergeIIMRecord(const QByteArray &source, const IPTCDictionary &values, QByteArray &record, QString &error,
                    bool placeValues = true);

// Record-2 datasets of an IIM stream: repeated datasets joined by a carriage
// return in stream order. Texts are read as UTF-8 when the envelope declares it
// or the bytes are valid UTF-8, otherwise byte for byte (Latin-1).
IPTCDictionary parseIIMRecord(const QByteArray &record);
