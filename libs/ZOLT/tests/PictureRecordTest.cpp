// The picture worker's answer as the host reads it: the pixels land in the image's own room a run at a
// time and are widened there to four bytes, zero past the picture's channels, across every run boundary.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "ImportRecordTestSupport.h"
#include "PictureRecordTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/worker/host/PictureRecord.h"
#include "ZOLT/src/io/worker/protocol/RecordStreams.h"

namespace {

// Sides of `pixels` pixels, each at most 65535.
std::pair<int, int> SidesOf(int pixels)
{
    int height = 1;
    while (pixels % height != 0 || pixels / height > 65535) ++height;
    return {pixels / height, height};
}

TEST(PictureRecordTest, EveryChannelCountIsWidenedInPlaceAcrossItsRuns)
{
    for (int channels = 1; channels <= 4; ++channels) {
        // The pixels of one run of packed bytes.
        const int run = static_cast<int>((zolt::worker::ANSWER_RUN_BYTES + channels - 1) / channels);
        // Within one run, exactly one, and several with a part of one at the end.
        for (const auto& [width, height] : {std::pair<int, int>{1, 1}, {7, 5}, SidesOf(run), {2000, 577}}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels");
            const zolt::pictures::DecodedPicture decoded = zolt_test::PatternedPicture(width, height, channels);
            const std::string answer = zolt_test::PictureRecordBytes(decoded);
            zolt::worker::MemoryRecordSource source(answer.data(), answer.size());
            std::shared_ptr<zolt::Image> picture;
            ASSERT_EQ(zolt::worker::ReadPictureRecord(source, picture), "");
            ASSERT_NE(picture, nullptr);
            ASSERT_EQ(picture->GetWidth(), width);
            ASSERT_EQ(picture->GetHeight(), height);
            ASSERT_EQ(picture->GetChannelCount(), channels);
            const std::uint8_t* bytes = decoded.pixels.get();
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::uint8_t expected[4] = {0, 0, 0, 0};
                    std::memcpy(expected, bytes + (static_cast<std::size_t>(y) * width + x) * channels,
                                static_cast<std::size_t>(channels));
                    ASSERT_EQ(picture->GetPixel(x, y),
                              zolt::Color4b(expected[0], expected[1], expected[2], expected[3]))
                        << "pixel (" << x << ", " << y << ")";
                }
            }
        }
    }
}

// An answer that ends within its pixels, in the first run or a later one, is refused and gives no picture.
TEST(PictureRecordTest, AnAnswerCutShortInItsPixelsIsRefused)
{
    const zolt::pictures::DecodedPicture decoded = zolt_test::PatternedPicture(400, 250, 3);
    const std::string whole = zolt_test::PictureRecordBytes(decoded);
    for (const std::size_t kept : {std::size_t(10), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(kept);
        const std::string cut = whole.substr(0, kept);
        zolt::worker::MemoryRecordSource source(cut.data(), cut.size());
        std::shared_ptr<zolt::Image> picture;
        EXPECT_EQ(zolt::worker::ReadPictureRecord(source, picture), "the picture reader's answer is cut short");
        EXPECT_EQ(picture, nullptr);
    }
}

}  // namespace
