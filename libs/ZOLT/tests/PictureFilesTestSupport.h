#pragma once
// Small picture files built byte by byte from their formats' layouts (PNG, JPEG, GIF, BMP and the kinds
// that are not decoded), for the image and picture decoding tests.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zolt::testing {

using Bytes = std::vector<std::uint8_t>;

inline void AppendBe32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void AppendBe16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

inline void AppendLe(Bytes& out, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void AppendText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk: length, type, data, CRC of type and data.
inline void AppendChunk(Bytes& out, const char* type, const Bytes& data)
{
    AppendBe32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    AppendBe32(out, Crc32(out.data() + start, out.size() - start));
}

// Rows in a zlib stream of stored (uncompressed) deflate blocks, so that every byte follows from the layout.
inline Bytes StoredZlib(const Bytes& raw)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    // Stored blocks hold at most 65535 bytes each; the last one is flagged final.
    Bytes zlib = {0x78, 0x01};
    std::size_t done = 0;
    do {
        const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(raw.size() - done, 65535));
        const bool last = done + length == raw.size();
        zlib.insert(zlib.end(), {static_cast<std::uint8_t>(last ? 1 : 0), static_cast<std::uint8_t>(length),
                                 static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(~length),
                                 static_cast<std::uint8_t>(~length >> 8)});
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                    raw.begin() + static_cast<std::ptrdiff_t>(done + length));
        done += length;
    } while (done < raw.size());
    AppendBe32(zlib, (b << 16) | a);
    return zlib;
}

inline Bytes PngHeader(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color_type)
{
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    AppendBe32(header, width);
    AppendBe32(header, height);
    header.insert(header.end(), {depth, color_type, 0, 0, 0});
    AppendChunk(png, "IHDR", header);
    return png;
}

// An 8-bit PNG of grey (1 channel), grey and alpha (2), RGB (3) or RGBA (4) pixels, or with a palette
// (`palette` RGB triples, one index byte per pixel). Each row starts with filter type 0 (none).
inline Bytes EncodePng(int width, int height, int channels, const Bytes& pixels, const Bytes& palette = {})
{
    const std::uint8_t color_types[] = {0, 0, 4, 2, 6};
    Bytes png = PngHeader(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 8,
                          palette.empty() ? color_types[channels] : 3);
    if (!palette.empty()) AppendChunk(png, "PLTE", palette);
    Bytes raw;
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                   pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    AppendChunk(png, "IDAT", StoredZlib(raw));
    AppendChunk(png, "IEND", {});
    return png;
}

// A BMP with the 40-byte header: `bits` per pixel (1, 4, 8 with a palette of `palette_entries` grey
// levels 0, 40, 80, ...; 24 without), followed by `pixel_bytes` bytes of 0x40 (often fewer than it claims)
// or by the given pixel bytes.
inline Bytes BmpFile(std::uint32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t palette_entries,
                     const Bytes& pixels, std::uint32_t compression = 0)
{
    const std::uint32_t offset = 54 + 4 * palette_entries;
    Bytes bytes = {'B', 'M'};
    AppendLe(bytes, static_cast<std::uint32_t>(offset + pixels.size()), 4);
    AppendLe(bytes, 0, 4);
    AppendLe(bytes, offset, 4);  // pixel data offset
    AppendLe(bytes, 40, 4);      // info header size
    AppendLe(bytes, width, 4);
    AppendLe(bytes, static_cast<std::uint32_t>(height), 4);
    AppendLe(bytes, 1, 2);  // planes
    AppendLe(bytes, bits, 2);
    AppendLe(bytes, compression, 4);
    for (int i = 0; i < 5; ++i) AppendLe(bytes, 0, 4);  // sizes and colour counts, left to the reader
    for (std::uint32_t i = 0; i < palette_entries; ++i) {
        const auto level = static_cast<std::uint8_t>(40 * i);
        bytes.insert(bytes.end(), {level, level, level, 0});
    }
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

inline Bytes BmpFile(std::uint32_t width, std::uint32_t height, std::size_t pixel_bytes)
{
    return BmpFile(width, static_cast<std::int32_t>(height), 24, 0, Bytes(pixel_bytes, 0x40));
}

// A 2 x 1 GIF with a global table of black and white, its pixels white then black, in 3-bit LZW codes:
// clear (4), 1, 0, end (5), packed from the lowest bit.
inline Bytes GifFile()
{
    Bytes gif;
    AppendText(gif, "GIF89a");
    AppendLe(gif, 2, 2);
    AppendLe(gif, 1, 2);
    gif.insert(gif.end(), {0x80, 0, 0});  // global table of 2 entries, background 0, no aspect
    gif.insert(gif.end(), {0, 0, 0, 255, 255, 255});
    gif.push_back(0x2C);
    AppendLe(gif, 0, 2);
    AppendLe(gif, 0, 2);
    AppendLe(gif, 2, 2);
    AppendLe(gif, 1, 2);
    gif.push_back(0);                         // no local table
    gif.push_back(2);                         // LZW minimum code size
    gif.insert(gif.end(), {2, 0x0C, 0x0A});   // 100 100 000 101 from bit 0: 0x0C, 0x0A
    gif.push_back(0);                         // end of the image data
    gif.push_back(0x3B);
    return gif;
}

// A JPEG of one grey component, 8 x 8 pixels per block, whose every block decodes to 128: DC and AC
// Huffman tables of one one-bit code each (DC difference 0, AC end of block), a scan of `blocks_wide`
// blocks of two 0-bits each. `progressive` makes it a progressive frame of one DC scan; `dc_table` is the
// table the scan names; `restart_interval` adds a DRI and `restarts` restart markers between blocks.
struct JpegSpec {
    bool progressive = false;
    int blocks_wide = 1;
    int dc_table = 0;
    int quant_in_frame = 0;
    bool define_quant = true;
    int restart_interval = 0;
    int restarts = 0;
    bool end = true;
};

inline Bytes JpegFile(const JpegSpec& spec)
{
    Bytes jpeg = {0xFF, 0xD8};
    if (spec.define_quant) {
        jpeg.insert(jpeg.end(), {0xFF, 0xDB});
        AppendBe16(jpeg, 67);
        jpeg.push_back(0x00);
        jpeg.insert(jpeg.end(), 64, 1);
    }
    jpeg.insert(jpeg.end(), {0xFF, static_cast<std::uint8_t>(spec.progressive ? 0xC2 : 0xC0)});
    AppendBe16(jpeg, 11);
    jpeg.push_back(8);
    AppendBe16(jpeg, 8);
    AppendBe16(jpeg, static_cast<std::uint32_t>(8 * spec.blocks_wide));
    jpeg.insert(jpeg.end(), {1, 1, 0x11, static_cast<std::uint8_t>(spec.quant_in_frame)});
    // Table class and id, 16 counts (one code of length 1), the value.
    for (const std::uint8_t table : {std::uint8_t(0x00), std::uint8_t(0x10)}) {
        jpeg.insert(jpeg.end(), {0xFF, 0xC4});
        AppendBe16(jpeg, 2 + 17 + 1);
        jpeg.push_back(table);
        jpeg.push_back(1);
        jpeg.insert(jpeg.end(), 15, 0);
        jpeg.push_back(0);
    }
    if (spec.restart_interval > 0) {
        jpeg.insert(jpeg.end(), {0xFF, 0xDD});
        AppendBe16(jpeg, 4);
        AppendBe16(jpeg, static_cast<std::uint32_t>(spec.restart_interval));
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xDA});
    AppendBe16(jpeg, 8);
    jpeg.insert(jpeg.end(), {1, 1, static_cast<std::uint8_t>(spec.dc_table << 4), 0,
                             static_cast<std::uint8_t>(spec.progressive ? 0 : 63), 0});
    // Each block: DC code 0 (and for baseline the end-of-block code 0), padded with 1-bits.
    for (int block = 0; block < spec.blocks_wide; ++block) {
        jpeg.push_back(spec.progressive ? 0x7F : 0x3F);
        if (block < spec.restarts) jpeg.insert(jpeg.end(), {0xFF, static_cast<std::uint8_t>(0xD0 + block % 8)});
    }
    if (spec.end) jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

// One entry of a TIFF image directory: tag, type (3 SHORT, 4 LONG), count and value. A SHORT value sits in
// the first two bytes of the four-byte field.
struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;
};

// EXIF data as a JPEG's APP1 segment and a PNG's eXIf chunk hold them: a TIFF header in either byte order
// ("II" little-endian, "MM" big-endian, then 42 and the first directory's offset, 8) and that directory:
// its entry count, the entries and a zero offset of a next directory.
inline Bytes ExifTiff(bool little_endian, const std::vector<TiffEntry>& entries)
{
    Bytes tiff;
    const auto append = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (little_endian ? i : size - 1 - i);
            tiff.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    AppendText(tiff, little_endian ? "II" : "MM");
    append(42, 2);
    append(8, 4);
    append(static_cast<std::uint32_t>(entries.size()), 2);
    for (const TiffEntry& entry : entries) {
        append(entry.tag, 2);
        append(entry.type, 2);
        append(entry.count, 4);
        if (entry.type == 3) {
            append(entry.value, 2);
            append(0, 2);
        } else {
            append(entry.value, 4);
        }
    }
    append(0, 4);
    return tiff;
}

// EXIF data whose one entry is the orientation tag (0x0112, one SHORT).
inline Bytes ExifOrientation(bool little_endian, std::uint32_t orientation)
{
    return ExifTiff(little_endian, {{0x0112, 3, 1, orientation}});
}

// The PNG with a chunk added right after its header.
inline Bytes WithPngChunk(Bytes png, const char* type, const Bytes& data)
{
    Bytes chunk;
    AppendChunk(chunk, type, data);
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // signature 8, header chunk 25
    return png;
}

// The JPEG with a segment of the given marker added right after its start marker.
inline Bytes WithJpegSegment(Bytes jpeg, std::uint8_t marker, const Bytes& data)
{
    Bytes segment = {0xFF, marker};
    AppendBe16(segment, static_cast<std::uint32_t>(data.size() + 2));
    segment.insert(segment.end(), data.begin(), data.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// A JPEG's APP1 segment body of EXIF data: the identifier "Exif", two zero bytes, the data.
inline Bytes ExifApp1(const Bytes& tiff)
{
    Bytes body = {'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), tiff.begin(), tiff.end());
    return body;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

}  // namespace zolt::testing
