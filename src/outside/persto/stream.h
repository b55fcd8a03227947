// stream.h - the stream record behind CDiskHelper's void* handles.
#ifndef QX_PERSTO_STREAM_H
#define QX_PERSTO_STREAM_H

#include <cstdint>
#include <string>
#include <vector>

namespace qx::persto {

constexpr uint8_t kMagic[4] = {'Q', 'X', 'P', 'S'};
constexpr uint32_t kFormat = 1;
constexpr int64_t kPreamble = 8;     // magic and format
constexpr int64_t kBlockHeader = 12; // tag, version, length

enum ItemKind : uint8_t {
    kInt = 'i',
    kUnsigned = 'u',
    kDouble = 'd',
    kText = 's',
    kBytes = 'b',
};

struct OpenBlock {
    int32_t tag;
    int64_t start; // offset of the block header
    int64_t end;   // reading: one past the block's last byte
};

struct Stream {
    uint32_t signature = 0x53505851; // tells a stream from stray pointers in checks
    bool writing = false;
    bool failed = false;
    std::string path; // a file stream's target, written on close
    std::vector<uint8_t> bytes;
    int64_t pos = 0; // reading position
    std::vector<OpenBlock> open;
};

// The stream behind a handle, or null.
Stream *streamOf(void *handle) noexcept;

} // namespace qx::persto

#endif
