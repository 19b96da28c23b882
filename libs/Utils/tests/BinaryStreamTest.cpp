/*
 * Pins the stored byte layout of strings and plain values, and what the readers leave behind on
 * short input. Expected records are spelled out with Bytes, so a format change shows up even when
 * reader and writer still agree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>

#include "Utils/BinaryStream.h"

namespace {

std::string Bytes(std::initializer_list<unsigned> values) {
    std::string bytes;
    // push_back keeps zero bytes, which a string built from a C literal would end at.
    for (const unsigned v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
}

TEST(BinaryStreamTest, StringsAreCountThenBytes) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"custom", Bytes({6, 0, 0, 0, 'c', 'u', 's', 't', 'o', 'm'})},
        {"", Bytes({0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        utils::WriteString(c.text, out);
        EXPECT_EQ(out.str(), c.bytes);
        // The extra 'Z' shows that reading stops right after the counted bytes.
        std::istringstream in(c.bytes + "Z");
        EXPECT_EQ(utils::ReadString(in), c.text);
        EXPECT_EQ(in.get(), 'Z');
    }
}

TEST(BinaryStreamTest, ShortAndHostileStringsFailTheStream) {
    const struct {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"no bytes", "", ""},
        {"truncated count", Bytes({5, 0}), ""},
        {"count past the end", Bytes({10, 0, 0, 0, 'a', 'b'}), "ab"},
        {"count of 4 GiB", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'x'}), "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        // Starts filled, to show that old text is dropped even when the count is cut short.
        std::string text = "previous";
        utils::ReadString(text, in);
        EXPECT_EQ(text, c.expected);
        EXPECT_TRUE(in.fail());
    }
}

TEST(BinaryStreamTest, EmbeddedZeroCutsTheString) {
    // All 3 counted bytes are consumed although the text ends at the zero, so 'N' comes next.
    std::istringstream in(Bytes({3, 0, 0, 0, 'a', 0, 'b', 'N'}));
    EXPECT_EQ(utils::ReadString(in), "a");
    EXPECT_EQ(in.get(), 'N');
}

TEST(BinaryStreamTest, PlainValuesRoundTripBitForBit) {
    const float values[] = {-0.0f, std::numeric_limits<float>::quiet_NaN(), 1.5f,
                            std::numeric_limits<float>::infinity()};
    std::stringstream stream;
    for (const float v : values) utils::WriteBinary(v, stream);
    utils::WriteBinary(std::uint32_t{0x01020304}, stream);
    utils::WriteByte(0xAB, stream);
    // Four 4-byte floats fill offsets 0 to 15, so the integer starts at 16, lowest byte first.
    EXPECT_EQ(stream.str().substr(16, 4), Bytes({4, 3, 2, 1}));
    for (const float v : values) {
        float back = 0;
        utils::ReadBinary(back, stream);
        // Compares bytes because NaN never equals itself and -0.0f equals 0.0f.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
    }
    std::uint32_t u = 0;
    utils::ReadBinary(u, stream);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(utils::ReadByte(stream), 0xAB);
    // The stream is used up here, so the read yields 0 and sets the fail state.
    EXPECT_EQ(utils::ReadByte(stream), 0);
    EXPECT_TRUE(stream.fail());
}

}  // namespace
