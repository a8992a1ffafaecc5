#include "imaging/PackBits.h"

#include <cstring>

namespace PackBits {

qsizetype pack(const uint8_t *data, qsizetype n, QByteArray &out)
{
    const qsizetype start = out.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype run = 1;
        while (i + run < n && run < 128 && data[i + run] == data[i])
            ++run;
        if (run >= 2) {
            out.append(char(257 - run));
            out.append(char(data[i]));
            i += run;
            continue;
        }
        // A literal run ends where a repeat of two or more begins.
        qsizetype lit = 1;
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && data[i + lit] == data[i + lit + 1]))
            ++lit;
        out.append(char(lit - 1));
        out.append(reinterpret_cast<const char *>(data + i), lit);
        i += lit;
    }
    return out.size() - start;
}

bool unpack(const uint8_t *data, size_t n, uint8_t *out, size_t outLength)
{
    size_t in = 0, at = 0;
    while (in < n) {
        const int header = int8_t(data[in++]);
        if (header == -128)
            continue;  // no operation
        if (header >= 0) {
            const size_t count = size_t(header) + 1;
            if (count > n - in || count > outLength - at)
                return false;
            std::memcpy(out + at, data + in, count);
            in += count;
            at += count;
        } else {
            const size_t count = size_t(1 - header);
            if (in >= n || count > outLength - at)
                return false;
            std::memset(out + at, data[in++], count);
            at += count;
        }
    }
    return at == outLength;
}

} // namespace PackBits
