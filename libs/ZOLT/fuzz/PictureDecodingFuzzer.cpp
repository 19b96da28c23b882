// libFuzzer entry point: any bytes, decoded as a picture, are refused or decoded without crashing, reading
// out of bounds or allocating beyond what the bytes can hold. Decoded twice over a stack first filled with
// different bytes, a picture must come out the same: pixels that depend on what the stack held (the
// decoder keeps its palettes there) would show memory the file never defined. Checked in two goes, its
// first half and then the whole, as a worker checks a large file, a picture must be judged as at once.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ZOLT/src/io/internal/PictureDecoding.h"

namespace {

// Leaves `fill` in the stack below the caller, where the decoder's frames will lie.
__attribute__((noinline)) void FillStack(std::uint8_t fill)
{
    volatile std::uint8_t area[64 * 1024];
    for (volatile std::uint8_t& byte : area) byte = fill;
}

__attribute__((noinline)) zolt::pictures::DecodedPicture DecodeOver(std::uint8_t fill, const std::uint8_t* data,
                                                                    std::size_t size)
{
    FillStack(fill);
    // Named as a TGA picture, which is decoded only under such a name: the other kinds are told by their
    // first bytes whatever the name, so every decoder is reached.
    return zolt::pictures::DecodePicture(data, size, "fuzz.tga");
}

// The check of the first half goes on through the whole file to the verdict of the check made at once; a
// picture that check passes is not refused by its first half.
void CheckInTwoGoes(const std::uint8_t* data, std::size_t size)
{
    // First bytes always hold the 18 that tell every kind (TGA's header the longest).
    if (size < 36) return;
    const zolt::pictures::PictureHeader at_once = zolt::pictures::CheckPicture(data, size, "fuzz.tga");
    zolt::pictures::PictureCheck check("fuzz.tga");
    if (!check.FirstBytes(data, size / 2, size).error.empty()) {
        if (at_once.error.empty()) std::abort();
        return;
    }
    zolt::pictures::PictureHeader passed;
    const zolt::pictures::DecodedPicture whole = check.Decode(data, size, [&](const zolt::pictures::PictureHeader& header) {
        passed = header;
        return false;
    });
    if (whole.error != at_once.error) std::abort();
    if (at_once.error.empty() && (passed.width != at_once.width || passed.height != at_once.height ||
                                  passed.orientation != at_once.orientation || passed.format != at_once.format)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckInTwoGoes(data, size);
    const zolt::pictures::DecodedPicture first = DecodeOver(0x00, data, size);
    if (!first.pixels) return 0;
    const zolt::pictures::DecodedPicture second = DecodeOver(0xFF, data, size);
    if (!second.pixels || second.ByteCount() != first.ByteCount() ||
        std::memcmp(first.pixels.get(), second.pixels.get(), first.ByteCount()) != 0) {
        std::abort();
    }
    (void)zolt::pictures::WidenGrey(first);
    return 0;
}
