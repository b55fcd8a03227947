// stats_bank.cpp - the statistics with their results as readings in a
// reading bank, one reading per channel.
//
//   qxSummaryEx, qxAverageEx, qxVarianceEx, qxCountPixelsEx,
//   qxHistogramEx, qxProfileEx, qxProjectEx
//
// The bank library clears and sets the last error as it works; every entry
// here keeps the caller's last error as it found it.
#include <qx/survo.h>
#include <qx/tally.h>

#include "region_stats.h"

#include "qx_wide.h"
#include <cmath>

using namespace qx::survo;

namespace {

constexpr int32_t kBankChannels = 4;

// A bank being filled: the caller's, emptied (or reset), or a new one.  A
// bank made here is destroyed again unless it is handed back with take().
class BankFill {
public:
    BankFill(QxReadingBank *given, bool reset) noexcept : bank_(given)
    {
        if (!given) {
            bank_ = qxCreateReadingBank();
            created_ = true;
        } else if (reset) {
            qrdReset(given);
        } else {
            qrdEmpty(given);
        }
    }
    ~BankFill()
    {
        if (created_)
            qxDestroyReadingBank(bank_);
    }
    BankFill(const BankFill &) = delete;
    BankFill &operator=(const BankFill &) = delete;

    bool ready() const noexcept { return bank_ != nullptr; }
    bool decimal(double v) noexcept { return qrdSetDecimal(bank_, v, -1) != 0; }
    bool integer(int32_t v) noexcept { return qrdSetInteger(bank_, v, -1) != 0; }
    bool large(int64_t v) noexcept { return qrdSetLarge(bank_, v, -1) != 0; }
    QxReadingBank *take() noexcept
    {
        created_ = false;
        return bank_;
    }

private:
    QxReadingBank *bank_;
    bool created_ = false;
};

bool hasTypeCode(const QxImage *image) noexcept
{
    return image->imageType > 0;
}

int32_t imageChannels(const QxImage *image) noexcept
{
    return channelsOf(reinterpret_cast<const QxMatrix *>(image));
}

// Per-channel histograms over the overlap with the mask.  An image or mask
// without readable pixels includes nothing: every count stays 0.
void channelCounts(const QxImage *image, const QxMatrix *mask, int32_t channels,
                   uint64_t *counts) noexcept
{
    Region r;
    if (!regionOf(image, channels, mask, MaskFit::Overlap, &r) || !regionHistogram(r, counts))
        std::fill(counts, counts + 256 * channels, uint64_t{0});
}

// The shared body of the per-channel statistics: checks the image, fills
// the histograms and appends one value per channel.  `unusable` is what a
// type code of 0 or less (or too many channels) answers.
template <typename Value, typename Append>
QxReadingBank *perChannel(const QxImage *image, const QxMatrix *mask, QxReadingBank *bank,
                          QxReadingBank *unusable, Value value, Append append) noexcept
{
    if (!image)
        return nullptr;
    const int32_t channels = imageChannels(image);
    QX_PRECONDITION(channels <= kBankChannels);
    if (!hasTypeCode(image) || channels > kBankChannels)
        return unusable;
    BankFill fill(bank, false);
    if (!fill.ready())
        return nullptr;
    uint64_t counts[256 * kBankChannels];
    channelCounts(image, mask, channels, counts);
    for (int32_t c = 0; c < channels; ++c)
        if (!append(fill, value(momentsOf(counts + 256 * c), counts + 256 * c)))
            return nullptr;
    return fill.take();
}

bool appendDecimal(BankFill &fill, double v) noexcept
{
    return fill.decimal(v);
}

} // namespace

extern "C" {

QX_API QxReadingBank *qxSummaryEx(const QxImage *image, const QxMatrix *mask,
                                  QxReadingBank *bank) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep;
    return perChannel(
        image, mask, bank, bank,
        [](const Moments &m, const uint64_t *) { return static_cast<double>(m.sum); },
        appendDecimal);
}

QX_API QxReadingBank *qxAverageEx(const QxImage *image, const QxMatrix *mask,
                                  QxReadingBank *bank) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep;
    return perChannel(
        image, mask, bank, nullptr, [](const Moments &m, const uint64_t *) { return m.mean; },
        appendDecimal);
}

QX_API QxReadingBank *qxVarianceEx(const QxImage *image, const QxMatrix *mask,
                                   QxReadingBank *bank) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep;
    return perChannel(
        image, mask, bank, nullptr,
        [](const Moments &m, const uint64_t *) { return std::sqrt(m.variance); }, appendDecimal);
}

// The bank is prepared before the image is looked at, so an unusable type
// answers the prepared bank without readings.
QX_API QxReadingBank *qxCountPixelsEx(const QxImage *image, const QxMatrix *mask,
                                      QxReadingBank *bank) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep;
    BankFill fill(bank, false);
    if (!fill.ready() || !image)
        return nullptr;
    const int32_t channels = imageChannels(image);
    QX_PRECONDITION(channels <= kBankChannels);
    if (!hasTypeCode(image) || channels > kBankChannels)
        return fill.take();
    uint64_t counts[256 * kBankChannels];
    channelCounts(image, mask, channels, counts);
    for (int32_t c = 0; c < channels; ++c) {
        const Moments m = momentsOf(counts + 256 * c);
        if (!fill.integer(saturateInt(m.count - counts[256 * c])))
            return nullptr;
    }
    return fill.take();
}

QX_API QxReadingBank *qxHistogramEx(const QxImage *image, const QxMatrix *mask,
                                    QxReadingBank *bank) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep;
    BankFill fill(bank, false);
    if (!fill.ready())
        return nullptr;
    if (!image)
        return fill.take();
    const int32_t channels = imageChannels(image);
    Region r;
    uint64_t counts[256 * kBankChannels];
    if (channels > kBankChannels || !regionOf(image, channels, mask, MaskFit::Overlap, &r) ||
        !regionHistogram(r, counts))
        return fill.take();
    for (int32_t i = 0; i < 256 * channels; ++i)
        if (!fill.large(static_cast<int64_t>(counts[i])))
            return nullptr;
    return fill.take();
}

QX_API QxReadingBank *qxProfileEx(const QxImage *image, const QxMatrix *mask,
                                  QxReadingBank *bank) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep;
    BankFill fill(bank, true);
    if (!fill.ready() || !image || image->imageType > 8)
        return nullptr;
    Region r;
    if (!regionOf(image, 1, mask, MaskFit::Equal, &r))
        return nullptr;
    uint64_t counts[256];
    regionHistogram(r, counts);
    const Moments m = momentsOf(counts);
    if (!fill.decimal(static_cast<double>(m.sum)) || m.count == 0)
        return nullptr;
    if (!fill.decimal(m.mean) || !fill.decimal(m.variance))
        return nullptr;
    return fill.take();
}

QX_API QxReadingBank *qxProjectEx(const QxImage *image, const QxMatrix *mask, int32_t dir,
                                  QxReadingBank *bank) noexcept
{
    if (qx::refuse16(image))
        return nullptr;
    KeepLastError keep;
    if (!image)
        return nullptr;
    const int32_t channels = imageChannels(image);
    QX_PRECONDITION(channels < 4);
    if (!hasTypeCode(image) || channels >= 4)
        return bank;
    BankFill fill(bank, false);
    if (!fill.ready())
        return nullptr;
    int64_t n = image->width;
    if (dir == 2)
        n = image->height;
    else if (dir == 0)
        n = static_cast<int64_t>(image->width) + image->height;
    const int64_t capacity = n * channels;
    if (n < 1 || capacity > INT32_MAX)
        return nullptr;
    PoolArray<int32_t> values(capacity);
    if (!values)
        return nullptr;
    const int32_t produced =
        qxProject(image, mask, dir, values.get(), static_cast<int32_t>(capacity));
    for (int32_t i = 0; i < produced; ++i)
        if (!fill.integer(values[i]))
            return nullptr;
    return fill.take();
}

} // extern "C"
