// Loads every overlay control class, and the viewer's whole set of
// controls, from streams made of the fuzzer's bytes.  A load either
// succeeds, and the control then saves and loads again to the same bytes,
// or fails and leaves the control exactly as it was.
#include <qx/gizmo.h>

#include "../apps/qxoverlay/host.h"
#include "fuzz_bytes.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes saved(CUCObj &o)
{
    void *s = CDiskHelper::CreateMemoryStream();
    Bytes out;
    if (s && o.Serialize(s, 0)) {
        const void *p;
        int64_t n;
        if (CDiskHelper::GetStreamData(s, &p, &n))
            out.assign(static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n);
    }
    CDiskHelper::CloseStream(s);
    return out;
}

// A stream over data; a valid preamble is put in front when asked, so the
// fuzzer reaches the blocks without finding the magic first.
void *streamOver(const uint8_t *data, size_t size, bool preamble, Bytes &keep)
{
    if (preamble) {
        keep = {'Q', 'X', 'P', 'S', 1, 0, 0, 0};
        keep.insert(keep.end(), data, data + size);
        return CDiskHelper::OpenMemoryStream(keep.data(), int64_t(keep.size()));
    }
    return CDiskHelper::OpenMemoryStream(data, int64_t(size));
}

void loadOne(std::unique_ptr<CUCObj> obj, void *stream)
{
    const Bytes before = saved(*obj);
    qxfuzz::check(!before.empty());
    if (!obj->Serialize(stream, 1)) {
        qxfuzz::check(saved(*obj) == before); // nothing partly loaded
        return;
    }
    // What loaded saves and loads again to the same bytes.
    const Bytes again = saved(*obj);
    qxfuzz::check(!again.empty());
    std::unique_ptr<CUCObj> twin = OverlayHost::MakeObject(obj->GetSubclassType());
    if (!twin || typeid(*twin) != typeid(*obj))
        return; // a base block may carry another class's type code
    void *s = CDiskHelper::OpenMemoryStream(again.data(), int64_t(again.size()));
    qxfuzz::check(s && twin->Serialize(s, 1));
    CDiskHelper::CloseStream(s);
    qxfuzz::check(saved(*twin) == again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    Bytes keep;
    void *stream = streamOver(data + 1, size - 1, mode & 0x80, keep);
    if (!stream)
        return 0;
    static const int kTypes[] = {-9999, 0, 5000, 10000};
    if ((mode & 7) < 4) {
        loadOne(OverlayHost::MakeObject(kTypes[mode & 3]), stream);
    } else {
        OverlayHost host; // the viewer's loader: all controls or none
        host.AddObject(new CUCObj);
        if (!host.Load(stream))
            qxfuzz::check(host.Objects().size() == 1);
    }
    CDiskHelper::CloseStream(stream);
    return 0;
}
