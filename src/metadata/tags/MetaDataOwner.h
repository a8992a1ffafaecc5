#pragma once

#include <QString>

// What the stores call back into on the image metadata reader that owns them.
// The reader lives in a higher module, so the stores see it only through this
// interface; ImageMetaData implements it.
class MetaDataOwner {
public:
    virtual ~MetaDataOwner() = default;
    // Appends one line to the read log (nothing when the log is disabled).
    virtual void AppendToStringResult(const QString &text) = 0;
    // The file last given to ReadFile; empty when none was read.
    virtual QString MyFile() const = 0;
    // The file position of the TIFF header's byte-order mark that IFD offsets count from.
    virtual double TIFFHeaderOffSet() const = 0;
};
