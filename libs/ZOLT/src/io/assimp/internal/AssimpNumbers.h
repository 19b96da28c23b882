#pragma once
// Numbers read with Assimp's own readers (assimp/fast_atof.h), so that the checks in front of its format
// readers take every number exactly as those readers do. Used by the BVH, PLY and COLLADA checks.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include <assimp/fast_atof.h>

namespace ai_utils {

// Where Assimp's readers throw DeadlyImportError (no number starts the text, an exponent has no digits),
// the checks' reading throws this instead: the library does not export that error's constructor.
struct NotAnAssimpNumber {
    template <typename... Parts>
    explicit NotAnAssimpNumber(const Parts&...)
    {
    }
};

// fast_atoreal_move on a text ended by a zero (',' too starts a fraction; "nan" and "inf" in any case): the
// end of the number it reads, or null where it throws. Throwing, it measures the rest of the text.
template <typename Real>
const char* ReadAssimpReal(const char* text, Real& value)
{
    try {
        return Assimp::fast_atoreal_move<Real, NotAnAssimpNumber>(text, value);
    } catch (const NotAnAssimpNumber&) {
        return nullptr;
    }
}

// How many bytes of the word ReadAssimpReal reads in single precision, as the BVH and PLY readers read,
// 0 where it throws. The word need not be ended by a zero: it is read from a copy that is.
inline std::size_t AssimpRealLength(std::string_view word, float& value)
{
    char small[32];
    std::string large;
    const char* text = small;
    if (word.size() < sizeof small) {
        std::memcpy(small, word.data(), word.size());
        small[word.size()] = '\0';
    } else {
        large.assign(word);
        text = large.c_str();
    }
    const char* const end = ReadAssimpReal(text, value);
    return end == nullptr ? 0 : static_cast<std::size_t>(end - text);
}

}  // namespace ai_utils
