#pragma once

#include "metadata/tags/TiffDataCoreClass.h"

#include <QStringList>
#include <optional>

// The IPTC application record (IIM record 2) of one image: each dataset under its
// number in decimal ("5", "25", "120"), one text per occurrence in record order.
// Record-2 datasets read from a record are also added to the owning reader's own
// store (parent). The record version is written, never kept.
class IPTCDataObject : public TiffDataCoreClass {
public:
    // Serialiser encoding: 0 ASCII, 1 UTF-8, other values the texts as held. A
    // text that ASCII cannot hold is written as UTF-8 in every case, and the record
    // then declares UTF-8 through dataset 1:90, so nothing is lost.
    int useEncoding = 0;

    // What the text properties write through. An empty value removes the first
    // value of a present dataset; anything else becomes value 1 (on a dataset with
    // several values the first goes and the new one follows the others). The
    // maximum length is advisory: values are stored whole.
    void UpdateValue(const QString &dataset, const QString &value, int maxLength);

#define GLM_IPTC_TEXT(Name, DataSet, Limit)                                                                     \
    QString Name() const { return Lookup(QStringLiteral(#DataSet), QString(), 1).toText(); }                   \
    void set##Name(const QString &value) { UpdateValue(QStringLiteral(#DataSet), value, Limit); }

    GLM_IPTC_TEXT(ObjectName, 5, 64)
    GLM_IPTC_TEXT(EditStatus, 7, 64)
    GLM_IPTC_TEXT(EditorialUpdate, 8, 2)
    GLM_IPTC_TEXT(Priority, 10, 1)
    GLM_IPTC_TEXT(SubjectReference, 12, 236)
    GLM_IPTC_TEXT(Category, 15, 3)
    GLM_IPTC_TEXT(FixtureIdentifier, 22, 32)
    GLM_IPTC_TEXT(ContentLocationCode, 26, 3)
    GLM_IPTC_TEXT(ContentLocationName, 27, 64)
    GLM_IPTC_TEXT(ReleaseTime, 35, 11)
    GLM_IPTC_TEXT(ExpirationTime, 38, 11)
    GLM_IPTC_TEXT(ExpirationDate, 37, 32)
    GLM_IPTC_TEXT(ActionAdvised, 42, 2)
    GLM_IPTC_TEXT(SpecialInstructions, 40, 256)
    GLM_IPTC_TEXT(ReferenceService, 45, 10)
    GLM_IPTC_TEXT(ReferenceDate, 47, 8)
    GLM_IPTC_TEXT(ReferenceNumber, 50, 8)
    GLM_IPTC_TEXT(CreatedDate, 55, 8)
    GLM_IPTC_TEXT(DigitalCreationDate, 62, 8)
    GLM_IPTC_TEXT(ReleaseDate, 30, 8)
    GLM_IPTC_TEXT(CreatedTime, 60, 11)
    GLM_IPTC_TEXT(DigitalCreationTime, 63, 11)
    GLM_IPTC_TEXT(OriginatingProgram, 65, 32)
    GLM_IPTC_TEXT(ProgramVersion, 70, 10)
    GLM_IPTC_TEXT(ObjectCycle, 75, 1)
    GLM_IPTC_TEXT(Byline, 80, 32)
    GLM_IPTC_TEXT(BylineTitle, 85, 32)
    GLM_IPTC_TEXT(City, 90, 32)
    GLM_IPTC_TEXT(SubLocation, 92, 32)
    GLM_IPTC_TEXT(ProvinceState, 95, 32)
    GLM_IPTC_TEXT(CountryCode, 100, 3)
    GLM_IPTC_TEXT(CountryName, 101, 64)
    GLM_IPTC_TEXT(OriginalTransmissionReference, 103, 32)
    GLM_IPTC_TEXT(Headline, 105, 256)
    GLM_IPTC_TEXT(Credit, 110, 32)
    GLM_IPTC_TEXT(Source, 115, 32)
    GLM_IPTC_TEXT(CopyrightString, 116, 128)
    GLM_IPTC_TEXT(Contact, 118, 128)
    GLM_IPTC_TEXT(Caption, 120, 2000)
    GLM_IPTC_TEXT(LocalCaption, 121, 32)
    GLM_IPTC_TEXT(CaptionWriter, 122, 32)
    GLM_IPTC_TEXT(ImageType, 130, 2)
    GLM_IPTC_TEXT(ImageOrientation, 131, 1)
    GLM_IPTC_TEXT(LanguageIdentifier, 135, 3)
    GLM_IPTC_TEXT(ContentPreview, 150, 32)
    GLM_IPTC_TEXT(AudioSamplingRate, 151, 6)
    GLM_IPTC_TEXT(AudioSamplingResolution, 152, 2)
    GLM_IPTC_TEXT(AudioDuration, 153, 6)
    GLM_IPTC_TEXT(AudioOutcue, 154, 64)
    GLM_IPTC_TEXT(JobID, 184, 32)
    GLM_IPTC_TEXT(MasterDocumentID, 185, 32)
    GLM_IPTC_TEXT(ShortDocumentID, 186, 32)
    GLM_IPTC_TEXT(UniqueDocumentID, 187, 32)
    GLM_IPTC_TEXT(OwnerID, 188, 32)
    GLM_IPTC_TEXT(ClassifyState, 225, 32)
    GLM_IPTC_TEXT(SimilarityIndex, 228, 32)
    GLM_IPTC_TEXT(DocumentNotes, 230, 32)
    GLM_IPTC_TEXT(DocumentHistory, 231, 32)
#undef GLM_IPTC_TEXT

    // The whole value list of dataset 25 / 20; no list when the dataset is absent.
    // Writing replaces every value the dataset had; an empty list keeps the
    // dataset present with no values.
    std::optional<QStringList> Keywords() const { return listOf(QStringLiteral("25")); }
    void setKeywords(const QStringList &values) { setList(QStringLiteral("25"), values); }
    std::optional<QStringList> SupplimentalCategories() const { return listOf(QStringLiteral("20")); }
    void setSupplimentalCategories(const QStringList &values) { setList(QStringLiteral("20"), values); }

    // The display name of a dataset number, or an empty text when it has none.
    static QString dataSetName(int number);

protected:
    void Event_ProcessRawData(const QByteArray &data) override;
    QByteArray Event_GetDataAsRawData() override;
    QString Event_handleStringValue(const QString &key, const TagValue &value) override;
    void Event_CreateTagNameCache() override;

private:
    std::optional<QStringList> listOf(const QString &key) const;
    void setList(const QString &key, const QStringList &values);
};
