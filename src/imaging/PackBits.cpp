#include "imaging/PackBits.h"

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

} // namespace PackBits
