#pragma once

#include "metadata/tags/TiffDataCoreClass.h"

// An image's Photoshop image resources that have no home of their own, each under
// its id as four upper-case hexadecimal digits ("0404", "2710") with its data
// bytes. Serialises back to image-resource blocks (first value of each key).
class PhotoshopDataObject : public TiffDataCoreClass {
public:
    // Resource 040A / 0410: one byte, 01 for True.
    bool Copyright() const { return flag(QStringLiteral("040A")); }
    void setCopyright(bool on) { setFlag(QStringLiteral("040A"), on); }
    bool Watermark() const { return flag(QStringLiteral("0410")); }
    void setWatermark(bool on) { setFlag(QStringLiteral("0410"), on); }
    // Resource 0406: the save quality 1..12 (0 when absent or not recognised).
    int JPEGQuality() const;
    void setJPEGQuality(int quality);
    // Resource 040B.
    QString URL() const { return Get(QStringLiteral("040B"), 1).toText(); }
    void setURL(const QString &url) { Set(QStringLiteral("040B"), TagValue(url), 1); }

    // The quality 1..12 that the first two bytes of a 0406 value encode; 0 otherwise.
    static int convertQualityToInteger(const QByteArray &data);

protected:
    QString Event_handleStringValue(const QString &key, const TagValue &value) override;
    QByteArray Event_GetDataAsRawData() override;
    void Event_CreateTagNameCache() override;

private:
    bool flag(const QString &key) const;
    void setFlag(const QString &key, bool on);
};
