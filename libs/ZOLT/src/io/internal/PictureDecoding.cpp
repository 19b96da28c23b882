#include "ZOLT/src/io/internal/PictureDecoding.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <stb_image.h>

namespace zolt::pictures {

namespace {

// Pixels per byte beyond which a header cannot be true: a one-bit PNG packs eight pixels in a byte that
// deflate shrinks up to 1032 times; GIF's and JPEG's best cases lie far below. A margin for small files.
constexpr std::uint64_t MAX_EXPANSION = 8 * 1032;
constexpr std::uint64_t EXPANSION_SLACK = 1u << 20;

const char* const DECODED_KINDS = "a PNG, JPEG, GIF or BMP picture";

// Reads of big- and little-endian values; callers check the range first with Has.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Size() const { return size_; }
    bool Has(std::size_t position, std::size_t count) const { return position <= size_ && count <= size_ - position; }
    std::uint8_t At(std::size_t position) const { return data_[position]; }
    std::uint32_t Be16(std::size_t position) const { return std::uint32_t(data_[position]) << 8 | data_[position + 1]; }
    std::uint32_t Be32(std::size_t position) const { return Be16(position) << 16 | Be16(position + 2); }
    std::uint32_t Le16(std::size_t position) const { return std::uint32_t(data_[position + 1]) << 8 | data_[position]; }
    std::uint32_t Le32(std::size_t position) const { return Le16(position + 2) << 16 | Le16(position); }
    bool StartsWith(const char* text, std::size_t position = 0) const
    {
        return StartsWith(text, std::strlen(text), position);
    }
    bool StartsWith(const char* text, std::size_t length, std::size_t position) const
    {
        return Has(position, length) && std::memcmp(data_ + position, text, length) == 0;
    }
    // The `count` bytes from `position` on.
    Bytes Part(std::size_t position, std::size_t count) const { return Bytes(data_ + position, count); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// What the walk found out for the decoding: where a PNG's palette lies when it has fewer colours than its
// indices can name.
struct ShortPalette {
    bool present = false;
    std::size_t chunk = 0;  // offset of the PLTE chunk's length field
    std::size_t entries = 0;
};

// Where the walk found a picture's EXIF data: the TIFF-structured block that begins with a byte-order mark.
struct ExifBlock {
    std::size_t at = 0;
    std::size_t size = 0;
};

// The reason a walk gives when the bytes end before the picture does: a picture cut short, or, for the first
// bytes of a larger file, one whose rest is still to be read.
const char* const TRUNCATED = "is truncated";

// Where a walk through a picture's structure stands, between the first bytes of its file and the rest: what
// every kind's walk keeps. The header's sides are as stored (the orientation is weighed at the end).
struct Walked {
    std::size_t position = 0;
    bool sides_known = false;
    // The walk reached the picture's end: nothing more is read.
    bool finished = false;
    PictureHeader header;
    ExifBlock exif;
    ShortPalette palette;
};

// The kinds of picture stb_image also reads, which are not decoded here (TGA only where the picture does
// not say it is one): named, so that the user learns what the file is whatever its name says.
bool LooksLikeTga(const Bytes& bytes)
{
    // The header as TGA readers test it: colour-map type, image type, colour-map entry size, sides and
    // pixel size within what the format allows.
    if (!bytes.Has(0, 18)) return false;
    const std::uint8_t map_type = bytes.At(1);
    const std::uint8_t image_type = bytes.At(2);
    const std::uint8_t bits = bytes.At(16);
    if (map_type > 1) return false;
    if (map_type == 1) {
        if (image_type != 1 && image_type != 9) return false;
        const std::uint8_t entry_bits = bytes.At(7);
        if (entry_bits != 8 && entry_bits != 15 && entry_bits != 16 && entry_bits != 24 && entry_bits != 32) {
            return false;
        }
        if (bits != 8 && bits != 16) return false;
    } else {
        if (image_type != 2 && image_type != 3 && image_type != 10 && image_type != 11) return false;
        if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    }
    return bytes.Le16(12) > 0 && bytes.Le16(14) > 0;
}

std::string OtherKind(const Bytes& bytes)
{
    if (bytes.StartsWith("8BPS")) return "PSD";
    if (bytes.StartsWith("#?RADIANCE\n") || bytes.StartsWith("#?RGBE\n")) return "HDR";
    if (bytes.StartsWith("\x53\x80\xF6\x34") && bytes.StartsWith("PICT", 88)) return "PIC";
    if (bytes.Has(0, 2) && bytes.At(0) == 'P') {
        switch (bytes.At(1)) {
        case '1':
        case '4':
            return "PBM";
        case '2':
        case '5':
            return "PGM";
        case '3':
        case '6':
            return "PPM";
        case '7':
            return "PAM";
        default:
            break;
        }
    }
    if (LooksLikeTga(bytes)) return "TGA";
    return {};
}

// ---- PNG: the chunks as the reader takes them, up to IEND.

// What the walk keeps of a PNG's chunks between them.
struct PngWalk {
    bool indexed = false;
    bool has_data = false;
    int depth = 0;
    std::size_t palette_entries = 0;
    std::size_t palette_chunk = 0;
};

std::string WalkPng(const Bytes& bytes, Walked& walked, PngWalk& png, bool until_sides)
{
    for (;;) {
        if (until_sides && walked.sides_known) return {};
        const std::size_t position = walked.position;
        if (!bytes.Has(position, 8)) return TRUNCATED;
        const std::uint32_t length = bytes.Be32(position);
        const std::uint32_t type = bytes.Be32(position + 4);
        const std::size_t body = position + 8;
        const auto is = [type](const char* name) {
            return type == (std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
                            std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint8_t(name[3]));
        };
        // The first chunk is the header, whatever length its field claims.
        const bool first = !walked.sides_known;
        if (first && (!is("IHDR") || length != 13)) return "is a corrupt PNG picture: it does not begin with its header";
        if (!bytes.Has(body, std::size_t(length) + 4)) return TRUNCATED;
        if (first) {
            walked.sides_known = true;
            walked.header.width = static_cast<int>(std::min<std::uint32_t>(bytes.Be32(body), INT_MAX));
            walked.header.height = static_cast<int>(std::min<std::uint32_t>(bytes.Be32(body + 4), INT_MAX));
            png.depth = bytes.At(body + 8);
            png.indexed = bytes.At(body + 9) == 3;
        } else if (is("PLTE")) {
            // A malformed palette is the reader's to refuse.
            png.palette_entries = length % 3 == 0 && length <= 768 ? length / 3 : 0;
            png.palette_chunk = position;
        } else if (is("eXIf")) {
            if (walked.exif.size == 0) walked.exif = {body, length};
        } else if (is("IDAT")) {
            png.has_data = true;
        } else if (is("IEND")) {
            break;
        }
        walked.position = body + std::size_t(length) + 4;
    }
    if (!png.has_data) return "is a corrupt PNG picture: it holds no pixel data";
    // The reader keeps a palette of 256 colours of which the file sets only its own; indices past them would
    // show whatever those entries held.
    if (png.indexed && png.depth >= 1 && png.depth <= 8 && png.palette_entries > 0 &&
        png.palette_entries < (std::size_t(1) << png.depth)) {
        walked.palette.present = true;
        walked.palette.chunk = png.palette_chunk;
        walked.palette.entries = png.palette_entries;
    }
    walked.finished = true;
    return {};
}

// ---- JPEG: the markers as the reader takes them, from SOI to EOI, with the tables each scan uses.

struct JpegComponent {
    int id = 0;
    int h = 0;
    int v = 0;
    int quant = 0;
    bool in_scan = false;
    bool dc_started = false;  // a first DC scan (which clears the component's coefficients) covered it
};

struct JpegFrame {
    bool present = false;
    bool progressive = false;
    int width = 0;
    int height = 0;
    int h_max = 1;
    int v_max = 1;
    std::vector<JpegComponent> components;
};

std::uint64_t CeilDiv(std::uint64_t value, std::uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// Units the reader decodes in a scan of these components: MCUs of an interleaved scan, blocks of one
// component otherwise.
std::uint64_t ScanUnits(const JpegFrame& frame, const std::vector<int>& members)
{
    if (members.size() == 1) {
        const JpegComponent& c = frame.components[static_cast<std::size_t>(members.front())];
        const std::uint64_t x = CeilDiv(std::uint64_t(frame.width) * c.h, frame.h_max);
        const std::uint64_t y = CeilDiv(std::uint64_t(frame.height) * c.v, frame.v_max);
        return CeilDiv(x, 8) * CeilDiv(y, 8);
    }
    return CeilDiv(frame.width, 8 * std::uint64_t(frame.h_max)) * CeilDiv(frame.height, 8 * std::uint64_t(frame.v_max));
}

// What the walk keeps of a JPEG's segments between them: its frame and the tables defined so far.
struct JpegWalk {
    JpegFrame frame;
    std::array<bool, 4> quant{};
    std::array<bool, 4> dc_tables{};
    std::array<bool, 4> ac_tables{};
    std::uint32_t restart_interval = 0;
    bool scanned = false;
};

std::string WalkJpeg(const Bytes& bytes, Walked& walked, JpegWalk& jpeg, bool until_sides)
{
    const std::string corrupt = "is a corrupt JPEG picture: ";
    JpegFrame& frame = jpeg.frame;
    std::array<bool, 4>& quant = jpeg.quant;
    std::array<bool, 4>& dc_tables = jpeg.dc_tables;
    std::array<bool, 4>& ac_tables = jpeg.ac_tables;
    std::uint32_t& restart_interval = jpeg.restart_interval;
    bool& scanned = jpeg.scanned;
    std::size_t position = walked.position;
    for (;;) {
        // A segment is taken whole or not at all: the walk goes on from the last one taken.
        walked.position = position;
        if (until_sides && frame.present) return {};
        // Before the frame the reader passes over stray bytes between segments; after it, a marker must follow.
        if (!frame.present) {
            while (bytes.Has(position, 1) && bytes.At(position) != 0xFF) ++position;
        }
        if (!bytes.Has(position, 1)) return TRUNCATED;
        if (bytes.At(position) != 0xFF) return corrupt + "a marker is missing";
        while (bytes.Has(position, 1) && bytes.At(position) == 0xFF) ++position;
        if (!bytes.Has(position, 1)) return TRUNCATED;
        const std::uint8_t marker = bytes.At(position++);
        if (marker == 0xD9) break;  // EOI
        if (marker == 0xDD) {       // DRI
            if (!bytes.Has(position, 4)) return TRUNCATED;
            if (bytes.Be16(position) != 4) return corrupt + "its restart interval is malformed";
            restart_interval = bytes.Be16(position + 2);
            position += 4;
            continue;
        }
        if (marker == 0xDC) {  // DNL
            if (!bytes.Has(position, 4)) return TRUNCATED;
            position += 4;
            continue;
        }
        // Every other marker the reader takes opens a segment with its length.
        if (!bytes.Has(position, 2)) return TRUNCATED;
        const std::size_t length = bytes.Be16(position);
        if (length < 2) return corrupt + "a segment is shorter than its length field";
        if (!bytes.Has(position, length)) return TRUNCATED;
        const std::size_t end = position + length;
        std::size_t at = position + 2;
        position = end;
        switch (marker) {
        case 0xDB:  // DQT
            while (at < end) {
                const int precision = bytes.At(at) >> 4;
                const int id = bytes.At(at) & 15;
                if (precision > 1 || id > 3) return corrupt + "a quantisation table is malformed";
                at += precision == 1 ? 129 : 65;
                quant[static_cast<std::size_t>(id)] = true;
            }
            if (at != end) return corrupt + "a quantisation table is malformed";
            break;
        case 0xC4:  // DHT
            while (at < end) {
                if (at + 17 > end) return corrupt + "a Huffman table is malformed";
                const int table_class = bytes.At(at) >> 4;
                const int id = bytes.At(at) & 15;
                if (table_class > 1 || id > 3) return corrupt + "a Huffman table is malformed";
                std::size_t codes = 0;
                for (std::size_t i = 1; i <= 16; ++i) codes += bytes.At(at + i);
                // The reader holds 256 values per table.
                if (codes > 256) return corrupt + "a Huffman table is malformed";
                at += 17 + codes;
                (table_class == 0 ? dc_tables : ac_tables)[static_cast<std::size_t>(id)] = true;
            }
            if (at != end) return corrupt + "a Huffman table is malformed";
            break;
        case 0xC0:
        case 0xC1:
        case 0xC2: {  // SOF: baseline, extended, progressive
            if (frame.present) return corrupt + "it holds a second frame";
            if (length < 8) return corrupt + "its frame header is malformed";
            const int count = bytes.At(at + 5);
            if (bytes.At(at) != 8) return corrupt + "its samples are not 8 bits (not read)";
            if ((count != 1 && count != 3 && count != 4) || length != 8 + 3 * std::size_t(count)) {
                return corrupt + "its frame header is malformed";
            }
            frame.present = true;
            frame.progressive = marker == 0xC2;
            frame.height = static_cast<int>(bytes.Be16(at + 1));
            frame.width = static_cast<int>(bytes.Be16(at + 3));
            if (frame.width == 0 || frame.height == 0) return corrupt + "its frame has no size";
            for (int i = 0; i < count; ++i) {
                const std::size_t c = at + 6 + 3 * std::size_t(i);
                JpegComponent component;
                component.id = bytes.At(c);
                component.h = bytes.At(c + 1) >> 4;
                component.v = bytes.At(c + 1) & 15;
                component.quant = bytes.At(c + 2);
                if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4 || component.quant > 3) {
                    return corrupt + "its frame header is malformed";
                }
                frame.h_max = std::max(frame.h_max, component.h);
                frame.v_max = std::max(frame.v_max, component.v);
                frame.components.push_back(component);
            }
            walked.sides_known = true;
            walked.header.width = frame.width;
            walked.header.height = frame.height;
            break;
        }
        case 0xDA: {  // SOS
            if (!frame.present) return corrupt + "a scan comes before the frame";
            const std::size_t count = length >= 3 ? bytes.At(at) : 0;
            if (count < 1 || count > frame.components.size() || length != 6 + 2 * count) {
                return corrupt + "a scan header is malformed";
            }
            const std::size_t parameters = at + 1 + 2 * count;
            const int spectral_start = bytes.At(parameters);
            const int approximation_high = bytes.At(parameters + 2) >> 4;
            std::vector<int> members;
            for (std::size_t i = 0; i < count; ++i) {
                const int id = bytes.At(at + 1 + 2 * i);
                const int dc = bytes.At(at + 2 + 2 * i) >> 4;
                const int ac = bytes.At(at + 2 + 2 * i) & 15;
                const auto found = std::find_if(frame.components.begin(), frame.components.end(),
                                                [id](const JpegComponent& c) { return c.id == id; });
                if (found == frame.components.end()) return corrupt + "a scan names a component the frame lacks";
                if (dc > 3 || ac > 3) return corrupt + "a scan header is malformed";
                JpegComponent& component = *found;
                component.in_scan = true;
                members.push_back(static_cast<int>(found - frame.components.begin()));
                // The tables this scan decodes with, as the reader picks them.
                bool needs_dc = false;
                bool needs_ac = false;
                if (!frame.progressive) {
                    needs_dc = needs_ac = true;
                    if (!quant[static_cast<std::size_t>(component.quant)]) {
                        return corrupt + "a scan uses quantisation table " + std::to_string(component.quant) +
                               ", which the file does not define before it";
                    }
                } else if (spectral_start == 0 || count > 1) {
                    needs_dc = approximation_high == 0;
                    if (needs_dc) component.dc_started = true;
                } else {
                    needs_ac = true;
                }
                if (needs_dc && !dc_tables[static_cast<std::size_t>(dc)]) {
                    return corrupt + "a scan uses DC Huffman table " + std::to_string(dc) +
                           ", which the file does not define before it";
                }
                if (needs_ac && !ac_tables[static_cast<std::size_t>(ac)]) {
                    return corrupt + "a scan uses AC Huffman table " + std::to_string(ac) +
                           ", which the file does not define before it";
                }
            }
            scanned = true;
            // The entropy-coded data runs to the next marker that is neither a stuffed 0xFF nor a restart.
            std::uint64_t restarts = 0;
            for (;;) {
                if (!bytes.Has(position, 1)) return TRUNCATED;
                if (bytes.At(position) != 0xFF) {
                    ++position;
                    continue;
                }
                std::size_t next = position + 1;
                while (bytes.Has(next, 1) && bytes.At(next) == 0xFF) ++next;
                if (!bytes.Has(next, 1)) return TRUNCATED;
                const std::uint8_t code = bytes.At(next);
                if (code == 0x00 || (code >= 0xD0 && code <= 0xD7)) {
                    if (code != 0x00) ++restarts;
                    position = next + 1;
                    continue;
                }
                break;
            }
            // With restart intervals the reader ends a scan at the first interval not followed by a restart
            // marker, leaving the rest of the picture unwritten.
            if (restart_interval > 0) {
                const std::uint64_t units = ScanUnits(frame, members);
                if (units > 0 && restarts < (units - 1) / restart_interval) {
                    return "is truncated: a scan holds fewer restart intervals than its picture needs";
                }
            }
            break;
        }
        case 0xE1:  // APP1: EXIF data follow the identifier "Exif" and two zero bytes
            if (walked.exif.size == 0 && end - at >= 6 && bytes.StartsWith("Exif\0\0", 6, at)) {
                walked.exif = {at + 6, end - at - 6};
            }
            break;
        default:
            // Application data and comments are passed over; any other marker (lossless or arithmetic
            // coding, hierarchical frames) is one the reader refuses.
            if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) break;
            return corrupt + "it uses a kind of coding that is not read (marker 0x" +
                   std::string(1, "0123456789ABCDEF"[marker >> 4]) + std::string(1, "0123456789ABCDEF"[marker & 15]) +
                   ")";
        }
    }
    if (!frame.present || !scanned) return corrupt + "it holds no frame or no scan";
    // Every component's samples must have been written by some scan: the reader's buffers start uncleared.
    for (const JpegComponent& component : frame.components) {
        if (!frame.progressive && !component.in_scan) return corrupt + "a component is in no scan";
        if (frame.progressive) {
            if (!component.dc_started) return corrupt + "a component has no first DC scan";
            if (!quant[static_cast<std::size_t>(component.quant)]) {
                return corrupt + "a component uses quantisation table " + std::to_string(component.quant) +
                       ", which the file does not define";
            }
        }
    }
    walked.finished = true;
    return {};
}

// ---- GIF: the blocks up to the end of the first picture, which is all the reader decodes.

// Sub-blocks from `position` to their terminating empty block; false when the file ends first.
bool SkipSubBlocks(const Bytes& bytes, std::size_t& position)
{
    for (;;) {
        if (!bytes.Has(position, 1)) return false;
        const std::size_t length = bytes.At(position);
        if (!bytes.Has(position + 1, length)) return false;
        position += 1 + length;
        if (length == 0) return true;
    }
}

std::string WalkGif(const Bytes& bytes, Walked& walked, bool until_sides)
{
    if (!walked.sides_known) {
        if (!bytes.Has(0, 13)) return TRUNCATED;
        walked.sides_known = true;
        walked.header.width = static_cast<int>(bytes.Le16(6));
        walked.header.height = static_cast<int>(bytes.Le16(8));
        const std::uint8_t flags = bytes.At(10);
        walked.position = 13 + (flags & 0x80 ? 3u << ((flags & 7) + 1) : 0);
    }
    if (until_sides) return {};
    std::size_t position = walked.position;
    for (;;) {
        if (!bytes.Has(position, 1)) return TRUNCATED;
        const std::uint8_t tag = bytes.At(position++);
        if (tag == 0x21) {  // extension: label, then sub-blocks
            ++position;
            if (!SkipSubBlocks(bytes, position)) return TRUNCATED;
        } else if (tag == 0x2C) {  // image: descriptor, colour table, code size, sub-blocks
            if (!bytes.Has(position, 9)) return TRUNCATED;
            const std::uint8_t image_flags = bytes.At(position + 8);
            position += 9;
            if (image_flags & 0x80) position += 3u << ((image_flags & 7) + 1);
            ++position;
            if (!SkipSubBlocks(bytes, position)) return TRUNCATED;
            walked.finished = true;
            return {};
        } else if (tag == 0x3B) {
            return "is a corrupt GIF picture: it holds no picture";
        } else {
            return "is a corrupt GIF picture: it holds an unknown block";
        }
    }
}

// ---- BMP: the header and palette as the reader takes them, the rows it reads, and every palette index.

// What the walk keeps of a BMP's header: where its rows lie and how their pixels are stored.
struct BmpWalk {
    std::uint32_t offset = 0;
    std::uint32_t bits = 0;
    std::int64_t palette_size = 0;
    std::uint64_t row_bytes = 0;
    std::uint64_t stride = 0;
};

// The header: the sides and the layout of the rows.
std::string ReadBmpHeader(const Bytes& bytes, Walked& walked, BmpWalk& bmp)
{
    const std::string corrupt = "is a corrupt BMP picture: ";
    PictureHeader& header = walked.header;
    if (!bytes.Has(0, 26)) return TRUNCATED;
    const std::uint32_t offset = bytes.Le32(10);
    const std::uint32_t header_size = bytes.Le32(14);
    if (header_size != 12 && header_size != 40 && header_size != 56 && header_size != 108 && header_size != 124) {
        return corrupt + "its header is of an unknown kind";
    }
    if (!bytes.Has(14, header_size)) return TRUNCATED;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    std::size_t extra = 14;  // bytes the reader takes besides the header proper
    if (header_size == 12) {
        width = bytes.Le16(18);
        height = bytes.Le16(20);
        bits = bytes.Le16(24);
    } else {
        width = static_cast<std::int32_t>(bytes.Le32(18));
        height = static_cast<std::int32_t>(bytes.Le32(22));
        bits = bytes.Le16(28);
        compression = bytes.Le32(30);
        if ((header_size == 40 || header_size == 56) && (bits == 16 || bits == 32) && compression == 3) {
            extra += 12;  // the colour masks follow the short headers
        }
    }
    // Run-length and embedded JPEG or PNG pixels are refused by the reader itself.
    if (compression != 0 && compression != 3) return corrupt + "its pixels are compressed in a way that is not read";
    if (width <= 0 || height == 0 || height == INT32_MIN) return corrupt + "it has no size";
    header.width = static_cast<int>(std::min<std::int64_t>(width, INT_MAX));
    header.height = static_cast<int>(std::min<std::int64_t>(height < 0 ? -height : height, INT_MAX));
    std::int64_t palette_size = 0;
    if (bits < 16) {
        if (bits != 1 && bits != 4 && bits != 8) return corrupt + "its pixel size is not read";
        palette_size = header_size == 12 ? (std::int64_t(offset) - std::int64_t(extra) - 24) / 3
                                         : (std::int64_t(offset) - std::int64_t(extra) - header_size) >> 2;
        if (palette_size <= 0 || palette_size > 256) return corrupt + "its palette is malformed";
    } else if (bits != 16 && bits != 24 && bits != 32) {
        return corrupt + "its pixel size is not read";
    }
    walked.sides_known = true;
    bmp.offset = offset;
    bmp.bits = bits;
    bmp.palette_size = palette_size;
    bmp.row_bytes = (std::uint64_t(header.width) * bits + 7) / 8;
    bmp.stride = bits == 32 ? bmp.row_bytes : (bmp.row_bytes + 3) & ~std::uint64_t(3);
    return {};
}

std::string WalkBmp(const Bytes& bytes, Walked& walked, BmpWalk& bmp, bool until_sides)
{
    if (!walked.sides_known) {
        const std::string reason = ReadBmpHeader(bytes, walked, bmp);
        if (!reason.empty()) return reason;
    }
    if (until_sides) return {};
    const std::string corrupt = "is a corrupt BMP picture: ";
    const PictureHeader& header = walked.header;
    const std::uint32_t offset = bmp.offset;
    const std::uint32_t bits = bmp.bits;
    const std::uint64_t row_bytes = bmp.row_bytes;
    const std::uint64_t stride = bmp.stride;
    const std::int64_t palette_size = bmp.palette_size;
    // The pixels start at the offset (the reader insists on it when there is no palette).
    const std::uint64_t needed = std::uint64_t(offset) + (std::uint64_t(header.height) - 1) * stride + row_bytes;
    if (needed > bytes.Size()) return TRUNCATED;
    if (bits < 16) {
        // Indices past the palette would show the reader's uninitialised palette entries.
        for (std::uint64_t y = 0; y < std::uint64_t(header.height); ++y) {
            const std::size_t row = static_cast<std::size_t>(offset + y * stride);
            for (std::uint64_t x = 0; x < std::uint64_t(header.width); ++x) {
                const std::uint8_t byte = bytes.At(row + static_cast<std::size_t>(x * bits / 8));
                const unsigned shift = static_cast<unsigned>(8 - bits - (x * bits) % 8);
                const unsigned index = (byte >> shift) & ((1u << bits) - 1);
                if (index >= palette_size) {
                    return corrupt + "a pixel uses colour " + std::to_string(index) + " of a palette of " +
                           std::to_string(palette_size);
                }
            }
        }
    }
    walked.finished = true;
    return {};
}

// ---- TGA: the header, palette and pixels as the reader takes them, with every palette index.

// The reader's size in bytes of a pixel or palette entry of this many bits (15 is stored in 2).
std::size_t TgaBytes(unsigned bits)
{
    return (bits + 7) / 8;
}

// What the walk keeps of a TGA's header: how its pixels are stored.
struct TgaWalk {
    bool indexed = false;
    bool run_length = false;
    std::size_t palette_length = 0;
    std::size_t pixel_bytes = 0;
};

std::string WalkTga(const Bytes& bytes, Walked& walked, TgaWalk& tga, bool until_sides)
{
    const std::string corrupt = "is a corrupt TGA picture: ";
    PictureHeader& header = walked.header;
    if (!walked.sides_known) {
        // LooksLikeTga has tested the 18-byte header as the reader tests it.
        tga.indexed = bytes.At(1) == 1;
        tga.run_length = bytes.At(2) >= 8;
        tga.palette_length = bytes.Le16(5);
        tga.pixel_bytes = TgaBytes(bytes.At(16));
        header.width = static_cast<int>(bytes.Le16(12));
        header.height = static_cast<int>(bytes.Le16(14));
        // The pixels follow the identification field and, in a colour-mapped picture, the palette, before
        // which the reader skips as many bytes as the header's first palette entry says.
        walked.position = 18 + std::size_t(bytes.At(0));
        if (tga.indexed) {
            if (tga.palette_length == 0) return corrupt + "its palette is empty";
            walked.position += bytes.Le16(3) + tga.palette_length * TgaBytes(bytes.At(7));
        }
        walked.sides_known = true;
    }
    if (until_sides) return {};
    const bool indexed = tga.indexed;
    const std::size_t palette_length = tga.palette_length;
    const std::size_t pixel_bytes = tga.pixel_bytes;
    std::size_t position = walked.position;
    if (!bytes.Has(position, 0)) return TRUNCATED;
    // Pixels read one after another from `position`: present, and within the palette (an index past it
    // would show the palette's first colour in place of the one the file meant).
    std::string reason;
    const auto take_pixels = [&](std::uint64_t count) {
        if (count * pixel_bytes > bytes.Size() - position) {
            reason = TRUNCATED;
            return false;
        }
        for (std::uint64_t i = 0; indexed && i < count; ++i, position += pixel_bytes) {
            const std::size_t index = pixel_bytes == 1 ? bytes.At(position) : bytes.Le16(position);
            if (index >= palette_length) {
                reason = corrupt + "a pixel uses colour " + std::to_string(index) + " of a palette of " +
                         std::to_string(palette_length);
                return false;
            }
        }
        if (!indexed) position += static_cast<std::size_t>(count * pixel_bytes);
        return true;
    };
    std::uint64_t remaining = std::uint64_t(header.width) * std::uint64_t(header.height);
    if (!tga.run_length) {
        if (take_pixels(remaining)) walked.finished = true;
        return reason;
    }
    // Packets of one pixel repeated or of pixels as they are, each at most 128 long, until the picture is
    // full; the reader takes no more of the last packet than the picture needs.
    while (remaining > 0) {
        if (!bytes.Has(position, 1)) return TRUNCATED;
        const std::uint8_t packet = bytes.At(position++);
        const std::uint64_t count = std::min<std::uint64_t>(1 + (packet & 127u), remaining);
        if (!take_pixels(packet & 128u ? 1 : count)) return reason;
        remaining -= count;
    }
    walked.finished = true;
    return {};
}

// ---- Orientation: the EXIF tag that says how the camera was held, and the turn it asks for.

// The orientation tag (0x0112) of the first image directory of EXIF data laid out as TIFF: a byte-order
// mark ("II" little-endian, "MM" big-endian), 42, the directory's offset; the directory's entry count, then
// entries of 12 bytes (tag, type, count, value). 1, as stored, where the data hold no such tag, hold a
// value other than 1 to 8 or break off before it.
int ExifOrientation(const Bytes& tiff)
{
    constexpr std::uint32_t ORIENTATION_TAG = 0x0112;
    constexpr std::uint32_t SHORT_TYPE = 3;
    if (!tiff.Has(0, 8)) return 1;
    const bool little = tiff.At(0) == 'I' && tiff.At(1) == 'I';
    if (!little && !(tiff.At(0) == 'M' && tiff.At(1) == 'M')) return 1;
    const auto u16 = [&](std::size_t position) { return little ? tiff.Le16(position) : tiff.Be16(position); };
    const auto u32 = [&](std::size_t position) { return little ? tiff.Le32(position) : tiff.Be32(position); };
    if (u16(2) != 42) return 1;
    const std::size_t directory = u32(4);
    if (!tiff.Has(directory, 2)) return 1;
    const std::size_t entries = u16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (!tiff.Has(entry, 12)) return 1;
        if (u16(entry) != ORIENTATION_TAG) continue;
        if (u16(entry + 2) != SHORT_TYPE || u32(entry + 4) != 1) return 1;
        const std::uint32_t value = u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

// Orientations 5 to 8 turn the picture a quarter or mirror it across a diagonal: rows become columns.
bool SwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Where the pixel shown at (x, y) lies among the stored pixels: origin + x * step_x + y * step_y, in pixels.
struct StoredWalk {
    std::ptrdiff_t origin;
    std::ptrdiff_t step_x;
    std::ptrdiff_t step_y;
};

// For each orientation as EXIF numbers it by where the stored first row and first column are shown: 1 top
// and left (as stored), 2 top and right (mirrored left to right), 3 bottom and right (half a turn), 4 bottom
// and left (mirrored top to bottom), 5 left and top (mirrored across the main diagonal), 6 right and top
// (a quarter turn clockwise), 7 right and bottom (mirrored across the other diagonal), 8 left and bottom
// (a quarter turn anticlockwise). `width` and `height` are the stored ones.
StoredWalk WalkFor(int orientation, std::ptrdiff_t width, std::ptrdiff_t height)
{
    switch (orientation) {
    case 2: return {width - 1, -1, width};
    case 3: return {width * height - 1, -1, -width};
    case 4: return {(height - 1) * width, 1, -width};
    case 5: return {0, width, 1};
    case 6: return {(height - 1) * width, -width, 1};
    case 7: return {width * height - 1, -width, -1};
    case 8: return {width - 1, width, -1};
    default: return {0, 1, width};
    }
}

// Copies in square tiles, so that a quarter turn reads the stored rows a tile at a time rather than
// a whole column per shown row.
template <int CHANNELS>
void CopyTurned(const std::uint8_t* stored, const StoredWalk& walk, int shown_width, int shown_height,
                std::uint8_t* shown)
{
    constexpr int TILE = 64;
    for (int tile_y = 0; tile_y < shown_height; tile_y += TILE) {
        const int end_y = std::min(tile_y + TILE, shown_height);
        for (int tile_x = 0; tile_x < shown_width; tile_x += TILE) {
            const int end_x = std::min(tile_x + TILE, shown_width);
            for (int y = tile_y; y < end_y; ++y) {
                std::ptrdiff_t source = walk.origin + tile_x * walk.step_x + y * walk.step_y;
                std::uint8_t* target =
                    shown + (std::size_t(y) * std::size_t(shown_width) + std::size_t(tile_x)) * CHANNELS;
                for (int x = tile_x; x < end_x; ++x, source += walk.step_x, target += CHANNELS) {
                    std::memcpy(target, stored + source * CHANNELS, CHANNELS);
                }
            }
        }
    }
}

void FreeTurned(std::uint8_t* pixels)
{
    std::free(pixels);
}

// The decoded picture turned and mirrored as `orientation` says, in a buffer of its own; false, with the
// picture as it was, when that buffer cannot be had.
bool Turn(DecodedPicture& picture, int orientation)
{
    if (orientation == 1) return true;
    DecodedPicture::Pixels shown(static_cast<std::uint8_t*>(std::malloc(picture.ByteCount())), &FreeTurned);
    if (!shown) return false;
    const StoredWalk walk = WalkFor(orientation, picture.width, picture.height);
    if (SwapsSides(orientation)) std::swap(picture.width, picture.height);
    const std::uint8_t* stored = picture.pixels.get();
    switch (picture.channels) {
    case 1: CopyTurned<1>(stored, walk, picture.width, picture.height, shown.get()); break;
    case 2: CopyTurned<2>(stored, walk, picture.width, picture.height, shown.get()); break;
    case 3: CopyTurned<3>(stored, walk, picture.width, picture.height, shown.get()); break;
    default: CopyTurned<4>(stored, walk, picture.width, picture.height, shown.get()); break;
    }
    picture.pixels = std::move(shown);
    return true;
}

// ---- The whole check.

// TGA has no signature; a picture is taken for one only where it says it is.
bool SaysTga(const std::string& name, const std::string& format_hint)
{
    return file_types::EndsWith(file_types::ToLower(name), ".tga") || file_types::ToLower(format_hint) == "tga";
}

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// Why bytes that begin as no decoded kind of picture are not decoded: nothing at all, a kind named, or none.
std::string NoDecodedKind(const Bytes& bytes)
{
    if (bytes.Size() == 0) return "holds no bytes";
    const std::string kind = OtherKind(bytes);
    return kind.empty() ? std::string("is not ") + DECODED_KINDS : "is a " + kind + " file, not " + DECODED_KINDS;
}

// Why the sides of a picture in a file of `size` bytes rule it out; empty when they do not.
std::string BeyondLimits(const PictureHeader& header, std::uint64_t size)
{
    const std::uint64_t pixels = std::uint64_t(header.width) * std::uint64_t(header.height);
    if (header.width <= 0 || header.height <= 0) return "has no size";
    if (header.width > MAX_SIDE || header.height > MAX_SIDE || pixels > MAX_PIXELS) {
        return "is too large: its " + std::to_string(header.width) + " x " + std::to_string(header.height) +
               " pixels exceed the limit of " + std::to_string(MAX_PIXELS) + " pixels or " +
               std::to_string(MAX_SIDE) + " on a side";
    }
    if (pixels > size * MAX_EXPANSION + EXPANSION_SLACK) {
        return "is corrupt: its " + std::to_string(header.width) + " x " + std::to_string(header.height) +
               " pixels are more than its " + std::to_string(size) + " bytes can hold";
    }
    if (size > static_cast<std::uint64_t>(INT_MAX)) return "is larger than a picture file may be";
    return {};
}

PictureHeader Judged(PictureHeader header, const std::string& reason, const std::string& name)
{
    header.reason = reason;
    if (!reason.empty()) header.error = Quoted(name) + " " + reason + ".";
    return header;
}

enum class Kind { Png, Jpeg, Gif, Bmp, Tga };

// A walk through one picture's structure, from its signature on.
struct PictureWalk {
    bool recognised = false;
    Kind kind = Kind::Png;
    Walked walked;
    PngWalk png;
    JpegWalk jpeg;
    BmpWalk bmp;
    TgaWalk tga;
};

Bytes BytesOf(const std::uint8_t* data, std::size_t size)
{
    return Bytes(data != nullptr ? data : reinterpret_cast<const std::uint8_t*>(""), data != nullptr ? size : 0);
}

// Walks on through `bytes`, which begin the file, from where the walk stands; with `until_sides`, it stops as
// soon as the sides are known. Empty when it stopped there or reached the picture's end, TRUNCATED when the
// bytes ended first; else why the picture is refused.
std::string WalkOn(PictureWalk& walk, const Bytes& bytes, const std::string& name, const std::string& format_hint,
                   bool until_sides)
{
    Walked& walked = walk.walked;
    if (walked.finished) return {};
    if (!walk.recognised) {
        std::optional<file_types::Type>& format = walked.header.format;
        if (bytes.StartsWith("\x89PNG\r\n\x1a\n")) {
            format = file_types::Type::PNG;
            walk.kind = Kind::Png;
            walked.position = 8;
        } else if (bytes.StartsWith("\xFF\xD8")) {
            format = file_types::Type::JPG;
            walk.kind = Kind::Jpeg;
            walked.position = 2;
        } else if (bytes.StartsWith("GIF87a") || bytes.StartsWith("GIF89a")) {
            format = file_types::Type::GIF;
            walk.kind = Kind::Gif;
        } else if (bytes.StartsWith("BM")) {
            format = file_types::Type::BMP;
            walk.kind = Kind::Bmp;
        } else if (SaysTga(name, format_hint) && LooksLikeTga(bytes)) {
            format = std::nullopt;
            walk.kind = Kind::Tga;
        } else {
            return NoDecodedKind(bytes);
        }
        walk.recognised = true;
    }
    switch (walk.kind) {
    case Kind::Png: return WalkPng(bytes, walked, walk.png, until_sides);
    case Kind::Jpeg: return WalkJpeg(bytes, walked, walk.jpeg, until_sides);
    case Kind::Gif: return WalkGif(bytes, walked, until_sides);
    case Kind::Bmp: return WalkBmp(bytes, walked, walk.bmp, until_sides);
    case Kind::Tga: return WalkTga(bytes, walked, walk.tga, until_sides);
    }
    return {};
}

// The whole file's verdict, once the walk has gone through all of its bytes: the sides as shown, within
// the limits.
PictureHeader Verdict(const Walked& walked, const Bytes& bytes, std::string reason, const std::string& name)
{
    PictureHeader header = walked.header;
    // Sizes from here on are the picture's as shown; the limits weigh the same pixels either way.
    if (reason.empty() && walked.exif.size > 0) {
        header.orientation = ExifOrientation(bytes.Part(walked.exif.at, walked.exif.size));
        if (SwapsSides(header.orientation)) std::swap(header.width, header.height);
    }
    if (reason.empty()) reason = BeyondLimits(header, bytes.Size());
    return Judged(std::move(header), reason, name);
}

// A picture that failed after its checks.
DecodedPicture Failed(const std::string& name, const std::string& reason)
{
    DecodedPicture picture;
    picture.reason = reason;
    picture.error = Quoted(name) + " " + reason + ".";
    return picture;
}

void FreeDecoded(std::uint8_t* pixels)
{
    stbi_image_free(pixels);
}

DecodedPicture::Pixels DecodeBytes(const std::uint8_t* data, std::size_t size, int& width, int& height, int& channels)
{
    return DecodedPicture::Pixels(
        stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 0), &FreeDecoded);
}

}  // namespace

struct PictureCheck::Walk {
    std::string name;
    std::string format_hint;
    // The first bytes of the file walked so far, which every later go begins with.
    std::size_t seen = 0;
    PictureWalk walk;
};

PictureCheck::PictureCheck(const std::string& name, const std::string& format_hint)
    : walk_(std::make_unique<Walk>())
{
    walk_->name = name;
    walk_->format_hint = format_hint;
}

PictureCheck::~PictureCheck() = default;

PictureHeader PictureCheck::FirstBytes(const std::uint8_t* data, std::size_t count, std::uint64_t file_size)
{
    if (count >= file_size) return Whole(data, count);
    const Bytes bytes = BytesOf(data, count);
    std::string reason = WalkOn(walk_->walk, bytes, walk_->name, walk_->format_hint, true);
    walk_->seen = count;
    // What the first bytes leave open, the rest of the file decides.
    if (reason == TRUNCATED) reason.clear();
    const Walked& walked = walk_->walk.walked;
    PictureHeader header = walked.header;
    if (reason.empty() && !walked.sides_known) return header;
    if (reason.empty()) reason = BeyondLimits(header, file_size);
    return Judged(std::move(header), reason, walk_->name);
}

PictureHeader PictureCheck::Whole(const std::uint8_t* data, std::size_t size)
{
    // Bytes that do not hold all that was walked are not the file it was walked in: from the start.
    if (size < walk_->seen) walk_->walk = PictureWalk();
    walk_->seen = size;
    const Bytes bytes = BytesOf(data, size);
    const std::string reason = WalkOn(walk_->walk, bytes, walk_->name, walk_->format_hint, false);
    return Verdict(walk_->walk.walked, bytes, reason, walk_->name);
}

DecodedPicture PictureCheck::Decode(const std::uint8_t* data, std::size_t size, const DecodeIf& decode_if)
{
    DecodedPicture picture;
    const PictureHeader header = Whole(data, size);
    const std::string& name = walk_->name;
    const ShortPalette& palette = walk_->walk.walked.palette;
    if (!header.error.empty()) {
        picture.reason = header.reason;
        picture.error = header.error;
        return picture;
    }
    if (decode_if && !decode_if(header)) return picture;
    if (!palette.present) {
        picture.pixels = DecodeBytes(data, size, picture.width, picture.height, picture.channels);
    } else {
        // The palette is filled up to 256 colours, once with black and once with white: a picture whose
        // indices stay within its own colours decodes the same both times.
        std::vector<std::uint8_t> padded;
        padded.reserve(size + 768);
        const std::size_t body = palette.chunk + 8;
        const std::size_t own = palette.entries * 3;
        padded.insert(padded.end(), data, data + body + own);
        const std::size_t fill_at = padded.size();
        padded.insert(padded.end(), 768 - own, 0x00);
        padded.insert(padded.end(), data + body + own, data + size);
        for (int i = 0; i < 4; ++i) padded[palette.chunk + static_cast<std::size_t>(i)] = std::uint8_t(768u >> (24 - 8 * i));
        int width = 0;
        int height = 0;
        int channels = 0;
        DecodedPicture::Pixels dark = DecodeBytes(padded.data(), padded.size(), width, height, channels);
        std::fill(padded.begin() + static_cast<std::ptrdiff_t>(fill_at),
                  padded.begin() + static_cast<std::ptrdiff_t>(fill_at + 768 - own), std::uint8_t(0xFF));
        picture.pixels = DecodeBytes(padded.data(), padded.size(), picture.width, picture.height, picture.channels);
        if (dark && picture.pixels &&
            (width != picture.width || height != picture.height || channels != picture.channels ||
             std::memcmp(dark.get(), picture.pixels.get(), picture.ByteCount()) != 0)) {
            return Failed(name, "is a corrupt PNG picture: its pixels use colours past its palette of " +
                                    std::to_string(palette.entries));
        }
    }
    if (!picture.pixels) {
        const char* reason = stbi_failure_reason();
        return Failed(name, std::string("can not be decoded") + (reason != nullptr ? std::string(": ") + reason : ""));
    }
    const bool swaps = SwapsSides(header.orientation);
    if (picture.width != (swaps ? header.height : header.width) ||
        picture.height != (swaps ? header.width : header.height) || picture.channels < 1 || picture.channels > 4) {
        return Failed(name, "decoded to another size than its header gives");
    }
    if (!Turn(picture, header.orientation)) {
        return Failed(name, "can not be turned as its orientation says: there is no memory for it");
    }
    return picture;
}

PictureHeader CheckPicture(const std::uint8_t* data, std::size_t size, const std::string& name,
                           const std::string& format_hint)
{
    return PictureCheck(name, format_hint).FirstBytes(data, size, size);
}

PictureHeader CheckFirstBytes(const std::uint8_t* data, std::size_t count, std::uint64_t file_size,
                              const std::string& name, const std::string& format_hint)
{
    return PictureCheck(name, format_hint).FirstBytes(data, count, file_size);
}

DecodedPicture DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& name,
                             const std::string& format_hint, const DecodeIf& decode_if)
{
    return PictureCheck(name, format_hint).Decode(data, size, decode_if);
}

int ShownChannels(int channels)
{
    return channels <= 2 ? channels + 2 : channels;
}

std::vector<std::uint8_t> WidenGrey(const DecodedPicture& picture)
{
    if (picture.channels < 1 || picture.channels > 2 || !picture.pixels) return {};
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    const int shown = ShownChannels(picture.channels);
    std::vector<std::uint8_t> widened(count * static_cast<std::size_t>(shown));
    const std::uint8_t* source = picture.pixels.get();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* target = widened.data() + i * static_cast<std::size_t>(shown);
        const std::uint8_t grey = source[i * static_cast<std::size_t>(picture.channels)];
        target[0] = target[1] = target[2] = grey;
        if (picture.channels == 2) target[3] = source[i * 2 + 1];
    }
    return widened;
}

}  // namespace zolt::pictures
