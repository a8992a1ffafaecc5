#include "metadata/jpeg/PhotoshopResources.h"

#include "core/ByteReader.h"

#include <array>

const QByteArray kPhotoshopIdentifier("Photoshop 3.0\0", 14);

namespace {

// Signatures other programs use beside Photoshop's own.
constexpr std::array<const char *, 5> kSignatures{"8BIM", "PHUT", "AgHg", "DCSR", "MeSa"};

bool knownSignature(const QByteArray &signature)
{
    for (const char *s : kSignatures)
        if (signature == s)
            return true;
    return false;
}

} // namespace

QList<PhotoshopResource> parsePhotoshopResources(const QByteArray &stream)
{
    QList<PhotoshopResource> resources;
    ByteReader in(stream);
    try {
        while (in.remaining() >= 12) {
            PhotoshopResource r;
            r.signature = in.bytes(4);
            if (!knownSignature(r.signature))
                break;
            r.id = in.u16();
            const uint8_t nameLength = in.u8();
            r.name = in.bytes(nameLength);
            if ((nameLength + 1) % 2)
                in.skip(1);
            const uint32_t size = in.u32();
            r.data = in.bytes(size);
            if (size % 2 && in.remaining() > 0)
                in.skip(1);
            resources.append(r);
        }
    } catch (const ByteReaderError &) {
        // A block cut short ends the stream.
    }
    return resources;
}

QByteArray serialisePhotoshopResource(const PhotoshopResource &resource)
{
    ByteWriter out;
    out.append(resource.signature.leftJustified(4, '\0', true));
    out.u16(resource.id);
    const QByteArray name = resource.name.left(255);
    out.u8(uint8_t(name.size()));
    out.append(name);
    if ((name.size() + 1) % 2)
        out.u8(0);
    out.u32(uint32_t(resource.data.size()));
    out.append(resource.data);
    if (resource.data.size() % 2)
        out.u8(0);
    return out.bytes();
}
