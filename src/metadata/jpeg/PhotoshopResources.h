#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

// Image resources as Photoshop keeps them in APP13 segments.
struct PhotoshopResource {
    QByteArray signature;  // "8BIM" nearly always
    uint16_t id = 0;
    QByteArray name;       // the Pascal name's characters
    QByteArray data;

    bool operator==(const PhotoshopResource &) const = default;
};

// The identifier every Photoshop APP13 payload begins with.
extern const QByteArray kPhotoshopIdentifier;
constexpr uint16_t kIPTCResourceId = 0x0404;

// The resources of a resource stream, in order. The walk ends at the first
// block that is not a resource or does not fit in the stream.
QList<PhotoshopResource> parsePhotoshopResources(const QByteArray &stream);

// One resource block: signature, id, the name padded to an even size, the data
// size and the data, padded to an even size (the pad is not counted in the size).
QByteArray serialisePhotoshopResource(const PhotoshopResource &resource);
