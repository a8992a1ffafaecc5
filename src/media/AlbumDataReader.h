#pragma once

#include "platform/FolderItem.h"
#include "sets/DictValue.h"

#include <atomic>

// Reads a photo library's album data, an XML property list that can run to tens
// of megabytes, straight from the file into a dictionary: one pass of the stream
// reader, no document tree, no external entities or DTDs fetched. Values take the
// dictionary files' types (integer, real, string, date, true, false, dict, array,
// data). False for a file that cannot be read, is no well-formed property list
// whose first element is a dict, or was cancelled; what was read stays in `into`.
class AlbumDataReader {
public:
    static bool load(Dictionary &into, const FolderItem &file, const std::atomic<bool> *cancel = nullptr);
    static constexpr int kMaxDepth = 256;
};
