#include "ZOLT/src/io/worker/host/PictureRecord.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/internal/FreshMemory.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PixelChannels.h"

namespace zolt::worker {

using namespace record;
using zolt::io::MakePresent;
using zolt::io::PreferLargePages;
using zolt::io::PrepareToFill;

namespace {

// The pixels of a picture answer made present at a time: a large page's worth.
constexpr std::size_t PRESENT_PIXELS = (2 << 20) / sizeof(zolt::Color4b);
// A run's pixels, one channel or four, stay within the piece made present for them.
static_assert(ANSWER_RUN_BYTES <= PRESENT_PIXELS);

}  // namespace

ai_utils::PictureView ReadEmbeddedSides(RecordReader& in)
{
    ai_utils::PictureView sides;
    sides.width = in.Value<std::uint16_t>();
    sides.height = in.Value<std::uint16_t>();
    sides.channels = in.Value<std::uint8_t>();
    // What the decoder gives: one to four channels, at least one pixel and at most its limit.
    if (sides.PixelCount() == 0 || sides.PixelCount() > zolt::Image::MAX_PIXELS || sides.channels < 1 ||
        sides.channels > 4) {
        Refuse("holds a picture of " + std::to_string(sides.width) + " x " + std::to_string(sides.height) +
               " pixels and " + std::to_string(sides.channels) + " channels");
    }
    return sides;
}

// Pictures as their decoder left them: size, channel count and every pixel.
class RecordPictures {
public:
    static void Write(const ai_utils::PictureView& picture, RecordWriter& out)
    {
        WriteSides(picture.width, picture.height, picture.channels, out);
        out.Lasting(picture.pixels, picture.PixelCount() * sizeof(zolt::Color4b));
    }

    // The picture worker's answer: the decoder's own bytes, which the host widens as it reads them.
    static void Write(const zolt::pictures::DecodedPicture& picture, RecordWriter& out)
    {
        WriteSides(picture.width, picture.height, picture.channels, out);
        out.Lasting(picture.pixels.get(), picture.ByteCount());
    }

    static std::shared_ptr<zolt::Image> ReadPixels(RecordReader& in, const ai_utils::PictureView& sides)
    {
        auto picture = std::make_shared<zolt::Image>();
        SetSides(sides, *picture);
        in.Array(sides.PixelCount(), picture->pixels_, [](const zolt::Color4b*, std::size_t) {});
        return picture;
    }

    // An answer's pixels are read straight into the image, a run at a time, and widened there; the bytes
    // past the picture's channels are zero, as in a picture decoded in this process.
    static std::shared_ptr<zolt::Image> ReadAnswer(RecordReader& in)
    {
        auto picture = std::make_shared<zolt::Image>();
        const ai_utils::PictureView sides = ReadEmbeddedSides(in);
        SetSides(sides, *picture);
        const std::uint64_t pixels = sides.PixelCount();
        const auto channels = static_cast<std::size_t>(picture->channel_count_);
        // At least the reader's buffer, so that a run is read straight from the source.
        static_assert(ANSWER_RUN_BYTES >= RUN_BYTES);
        const auto run_pixels =
            static_cast<std::size_t>(std::min<std::uint64_t>(pixels, (ANSWER_RUN_BYTES + channels - 1) / channels));
        // Room for the whole picture at once, so that nothing is moved as it grows; its pages are made
        // present a piece at a time as the bytes arrive, so that an answer that claims more than it sends
        // makes this process hold no more than what came.
        std::vector<zolt::Color4b>& out = picture->pixels_;
        out.reserve(static_cast<std::size_t>(pixels));
        PreferLargePages(out.data(), static_cast<std::size_t>(pixels) * sizeof(zolt::Color4b));
        std::size_t present = 0;
        while (out.size() < pixels) {
            const std::size_t taken = std::min<std::size_t>(run_pixels, static_cast<std::size_t>(pixels) - out.size());
            if (out.size() + taken > present) {
                const auto piece = std::min<std::size_t>(PRESENT_PIXELS, static_cast<std::size_t>(pixels) - present);
                MakePresent(out.data() + present, piece * sizeof(zolt::Color4b));
                present += piece;
            }
            const std::size_t first = out.size();
            out.resize(first + taken);
            // The run's packed bytes land at the end of its pixels, which the widening fills from the front.
            auto* run = reinterpret_cast<std::uint8_t*>(out.data() + first);
            in.ReadAll(run + taken * (sizeof(zolt::Color4b) - channels), taken * channels);
            zolt::pictures::WidenInPlace(run, picture->channel_count_, taken);
        }
        return picture;
    }

private:
    static void WriteSides(int width, int height, int channels, RecordWriter& out)
    {
        out.Value(static_cast<std::uint16_t>(width));
        out.Value(static_cast<std::uint16_t>(height));
        out.Value(static_cast<std::uint8_t>(channels));
    }

    static void SetSides(const ai_utils::PictureView& sides, zolt::Image& picture)
    {
        picture.width_ = sides.width;
        picture.height_ = sides.height;
        picture.channel_count_ = sides.channels;
    }
};

void WriteEmbeddedPicture(const ai_utils::PictureView& picture, RecordWriter& out)
{
    RecordPictures::Write(picture, out);
}

std::shared_ptr<zolt::Image> ReadEmbeddedPixels(RecordReader& in, const ai_utils::PictureView& sides)
{
    return RecordPictures::ReadPixels(in, sides);
}

bool WritePictureRecord(const zolt::pictures::DecodedPicture& picture, const RecordSink& sink, const RecordSink& lend)
{
    RecordWriter out(sink, lend);
    RecordPictures::Write(picture, out);
    return out.Finish();
}

std::string ReadPictureRecord(RecordSource& source, std::shared_ptr<zolt::Image>& picture)
{
    picture.reset();
    RecordReader in(source, PrepareToFill);
    try {
        std::shared_ptr<zolt::Image> read = RecordPictures::ReadAnswer(in);
        char past = 0;
        if (in.Buffered() > 0 || source.Read(&past, 1) > 0) Refuse("has bytes after its picture");
        picture = std::move(read);
        return {};
    } catch (const Refused& refused) {
        return "the picture reader's answer " + refused.problem;
    } catch (const std::bad_alloc&) {
        return "there is not enough memory for what the picture reader sent";
    }
}

}  // namespace zolt::worker
