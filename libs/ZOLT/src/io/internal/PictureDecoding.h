#pragma once
// Decoding of picture files (PNG, JPEG, GIF, BMP, TGA) from their bytes, the one path by which zolt::Image,
// the model import's textures and qor's textures turn a stranger's file into pixels.
//
// Nothing here touches the file system, a global or a GPU: the bytes and a name in, pixels or the reason
// why not out, so that decoding can run wherever the bytes are (a confined process included). Before
// stb_image sees the bytes they are recognised by their first bytes and walked as its reader walks them:
// a file of another kind, one that is truncated, claims more pixels than its bytes can hold or than the
// limit, or whose decoding would read tables the file never defined, is refused with the reason. Pixels
// come in the file's own channels; widening is the caller's, after decoding. A photo whose EXIF data say
// the camera was held turned (JPEG, or PNG with an eXIf chunk) comes out turned as the camera meant it.
//
// TGA has no signature, so its first bytes cannot tell it from the rest: a TGA picture is decoded only
// where the picture says it is one, by a name ending in ".tga" (any letter case) or by the format hint
// "tga" that a model file gives for a picture it holds. Under any other name it is refused by name.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZOLT/src/io/FileTypes.h"

namespace zolt::pictures {

// The most pixels a picture may decode to (8192 x 8192, 256 MB as RGBA).
constexpr std::uint64_t MAX_PIXELS = 8192ull * 8192ull;
// A side must fit the 16-bit sizes that images report.
constexpr int MAX_SIDE = 65535;

// What the header of a picture says, once all of the file has been checked. When it cannot be decoded,
// `reason` says why ("is truncated") and `error` is the sentence that names the picture; the other fields
// then mean nothing.
struct PictureHeader {
    // One of the image types of the file-type table that are decoded: JPG, PNG, GIF or BMP; none for a
    // TGA picture, which the table does not list.
    std::optional<file_types::Type> format = file_types::Type::PNG;
    // The picture as shown: a quarter turn or a diagonal mirror (orientations 5 to 8) swaps the stored sides.
    int width = 0;
    int height = 0;
    // How the camera was held, as the EXIF data of a JPEG or of a PNG's eXIf chunk say: 1 as stored, 2 to 8
    // turned and mirrored as EXIF numbers them. Decoding turns the pixels so; 1 for any other value.
    int orientation = 1;
    std::string reason;
    std::string error;
};

// Decoded pixels as shown (turned as the header's orientation says), rows top first, `channels` bytes per
// pixel (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA: the file's own). The buffer frees itself.
struct DecodedPicture {
    using Pixels = std::unique_ptr<std::uint8_t, void (*)(std::uint8_t*)>;

    int width = 0;
    int height = 0;
    int channels = 0;
    Pixels pixels{nullptr, nullptr};
    // Both empty when the picture was decoded; else as in PictureHeader.
    std::string reason;
    std::string error;

    std::size_t ByteCount() const
    {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels);
    }
};

// Checks the picture without decoding it: kind, header, limits and structure. Linear in the bytes.
// `format_hint` is what the picture's container says its format is ("tga"), empty when it says nothing.
PictureHeader CheckPicture(const std::uint8_t* data, std::size_t size, const std::string& name,
                           const std::string& format_hint = {});

// How many first bytes of a picture file CheckFirstBytes is meant for: every kind's signature, and the
// header with the sides of all but a JPEG whose frame follows large metadata.
constexpr std::size_t FIRST_BYTES = 64 * 1024;

// What the first `count` bytes of a picture file of `file_size` bytes tell before the rest is read: the
// whole check walks them up to the picture's sides. A refusal, worded as CheckPicture words it, where they
// rule the picture out whatever follows (no decoded kind, a corrupt header or segment before it, sides past
// the limits or past what the file's size can hold); otherwise its kind and, where they lie among those
// bytes, its sides as stored (0 x 0 where they lie further on). Given the whole file, it is CheckPicture.
PictureHeader CheckFirstBytes(const std::uint8_t* data, std::size_t count, std::uint64_t file_size,
                              const std::string& name, const std::string& format_hint = {});

// Asked with the checked header before anything is decoded: false leaves the picture undecoded.
using DecodeIf = std::function<bool(const PictureHeader& header)>;

// The check of one picture file read in two goes, as the picture worker reads it: its first bytes, judged
// before the rest is read, then the whole file, decoded. The walk through the file's structure goes on
// where the first bytes left it, so that the check reads the header once and every other part once.
// (The decoder, which cannot be handed a header, reads it once more.)
class PictureCheck {
public:
    explicit PictureCheck(const std::string& name, const std::string& format_hint = {});
    ~PictureCheck();
    PictureCheck(const PictureCheck&) = delete;
    PictureCheck& operator=(const PictureCheck&) = delete;

    // As CheckFirstBytes.
    PictureHeader FirstBytes(const std::uint8_t* data, std::size_t count, std::uint64_t file_size);
    // As DecodePicture, for the whole file: `data` begin with the first bytes FirstBytes was given (fewer
    // bytes than those, as of a file that shrank, are checked from their start).
    DecodedPicture Decode(const std::uint8_t* data, std::size_t size, const DecodeIf& decode_if = {});

private:
    struct Walk;

    PictureHeader Whole(const std::uint8_t* data, std::size_t size);

    std::unique_ptr<Walk> walk_;
};

// Checks the picture as CheckPicture does, then decodes it in its own channels. Bytes beyond INT_MAX are
// refused (the decoder counts in int). A picture that `decode_if` declines comes back with neither pixels
// nor an error.
DecodedPicture DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& name,
                             const std::string& format_hint = {}, const DecodeIf& decode_if = {});

// The channels a picture is shown with: grey ones as RGB and grey-and-alpha ones as RGBA, so that they
// show as grey rather than red; others as they are.
int ShownChannels(int channels);
// A grey or grey-and-alpha picture's pixels widened to ShownChannels; empty for any other picture.
std::vector<std::uint8_t> WidenGrey(const DecodedPicture& picture);

}  // namespace zolt::pictures
