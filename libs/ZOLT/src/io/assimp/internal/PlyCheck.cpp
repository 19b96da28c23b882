#include "ZOLT/src/io/assimp/internal/PlyCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <assimp/ParsingUtils.h>

#include "Utils/CLocaleSpace.h"
#include "ZOLT/src/io/assimp/internal/AsciiText.h"
#include "ZOLT/src/io/assimp/internal/AssimpInputChecks.h"
#include "ZOLT/src/io/assimp/internal/AssimpNumbers.h"
#include "ZOLT/src/io/assimp/internal/PassedBytes.h"
#include "ZOLT/src/io/internal/MappedFile.h"
#include "ZOLT/src/io/assimp/internal/PlyHeader.h"

// Assimp 5.2.5 reads a PLY header line by line through IOStreamBuffer::getNextLine into one byte vector
// that it erases from the front as it parses (PlyParser.cpp, PLY::DOM helpers). A line is written over
// the front of that vector, so the bytes after its end are what earlier lines left there, and the parser
// goes on reading them after a comment, a property it does not know and the like. The reader below keeps
// that vector byte for byte, so it sees the header Assimp sees.
namespace ai_utils {

namespace {

// Assimp's IsLineEnd by table, for the scans that pass every byte of a text body: the PLY reader splits lines
// by IsLineEnd and values by IsSpace (ParsingUtils.h).
struct LineEndTable {
    bool ends[256] = {};
    LineEndTable()
    {
        for (int c = 0; c < 256; ++c) ends[c] = Assimp::IsLineEnd(static_cast<char>(c));
    }
};
const LineEndTable LINE_ENDS;

// Whether any of the eight bytes is below 14 (every line end is, and other control bytes).
bool HasByteBelow14(const unsigned char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    // The classic test for a byte below n: (word - n * ones) & ~word & highs.
    return ((word - 14 * ones) & ~word & highs) != 0;
}

// The std::vector<char> Assimp parses header and text body lines in. Erasing the front moves an offset
// instead of the bytes, so the reading stays linear where Assimp's is not.
class LineBuffer {
public:
    std::size_t Size() const { return size_; }
    // Past the end reads as a zero (where Assimp's own scans stop) and is remembered: Assimp would read
    // past its vector there.
    char At(std::size_t i) const
    {
        if (i < size_) return store_[begin_ + i];
        overrun_ = true;
        return '\0';
    }
    void Set(std::size_t i, char c) { store_[begin_ + i] = c; }
    // Writes the bytes from `i` on, first doubling the size as often as one byte at a time would have.
    void Write(std::size_t i, const char* bytes, std::size_t count)
    {
        if (count == 0) return;
        std::size_t size = size_;
        while (size <= i + count) size *= 2;
        if (size != size_) Resize(size);
        std::memcpy(store_.data() + begin_ + i, bytes, count);
    }
    void Erase(std::size_t count) { begin_ += count, size_ -= count; }
    // As std::vector::resize: bytes added are zeros.
    void Resize(std::size_t size)
    {
        if (size <= size_) {
            size_ = size;
            return;
        }
        if (begin_ + size > store_.size()) {
            std::copy(store_.begin() + static_cast<std::ptrdiff_t>(begin_),
                      store_.begin() + static_cast<std::ptrdiff_t>(begin_ + size_), store_.begin());
            begin_ = 0;
            if (size > store_.size() / 2) store_.resize(2 * size);
        }
        std::fill(store_.begin() + static_cast<std::ptrdiff_t>(begin_ + size_),
                  store_.begin() + static_cast<std::ptrdiff_t>(begin_ + size), '\0');
        size_ = size;
    }
    bool Overrun() const { return overrun_; }
    const char* Data() const { return store_.data() + begin_; }

private:
    std::vector<char> store_;
    std::size_t begin_ = 0;
    std::size_t size_ = 0;
    mutable bool overrun_ = false;
};

// IOStreamBuffer<char> as PLYImporter opens it (IOStreamBuffer.h): a cache of the file's blocks and the
// position in it.
class AssimpStream {
public:
    AssimpStream(const char* data, std::size_t size)
        : data_(data), size_(size), cache_size_(std::min(size, ASSIMP_PLY_BLOCK_SIZE))
    {
    }

    // getNextLine: false where Assimp's returns false (the end of the file) or would read cache bytes that
    // hold no part of the file (Broken).
    bool NextLine(LineBuffer& buffer)
    {
        written_ = 0;
        line_start_ = block_start_ + pos_;
        buffer.Resize(cache_size_);
        if ((pos_ == cache_size_ || file_pos_ == 0) && !ReadNextBlock()) return false;
        if (Assimp::IsLineEnd(Cache(pos_))) {
            while (Cache(pos_) != '\n') ++pos_;
            ++pos_;
            if (broken_) return false;
            if (pos_ == cache_size_ && !ReadNextBlock()) return false;
        }
        // The line's bytes, copied a run per block: Assimp's cache takes the next block where a line
        // crosses into it.
        std::size_t i = 0;
        while (true) {
            const unsigned char* block = reinterpret_cast<const unsigned char*>(data_ + block_start_);
            std::size_t end = pos_;
            while (end < cache_size_ && !LINE_ENDS.ends[block[end]]) {
                // Every line end is below 14: text bytes are passed eight at a time.
                while (end + 8 <= cache_size_ && !HasByteBelow14(block + end)) end += 8;
                while (end < cache_size_ && block[end] >= 14) ++end;
                if (end < cache_size_ && !LINE_ENDS.ends[block[end]]) ++end;
            }
            buffer.Write(i, data_ + block_start_ + pos_, end - pos_);
            written_ = i += end - pos_;
            pos_ = end;
            if (end < cache_size_) break;
            if (!ReadNextBlock()) return false;
        }
        buffer.Set(i, '\n');
        ++pos_;
        return true;
    }

    bool Broken() const { return broken_; }

    // The file offset of the next line when NextLine would copy it from the current block, passing at
    // most the '\n' of a "\r\n" first, and the line is not empty; npos otherwise.
    std::size_t PlainLineStart() const
    {
        if (broken_ || file_pos_ == 0) return std::string::npos;
        std::size_t start = pos_;
        if (start < cache_size_ && data_[block_start_ + start] == '\n') ++start;
        if (start >= cache_size_ || Assimp::IsLineEnd(data_[block_start_ + start])) return std::string::npos;
        return block_start_ + start;
    }

    // NextLine for a line of `length` bytes from PlainLineStart at `start`, known to hold no line end, when
    // the line end after it is in the current block; false, with nothing done, when it is not.
    bool TakeLine(LineBuffer& buffer, std::size_t start, std::size_t length)
    {
        const std::size_t end = start - block_start_ + length;
        if (end >= cache_size_) return false;
        line_start_ = block_start_ + pos_;
        buffer.Resize(cache_size_);
        buffer.Write(0, data_ + start, length);
        buffer.Set(length, '\n');
        written_ = length;
        pos_ = end + 1;
        return true;
    }
    // Bytes the last NextLine wrote into the buffer, even when it returned false.
    std::size_t Written() const { return written_; }
    bool InFirstBlock() const { return block_start_ == 0; }
    // The file offset of the cache position: where the next line or the binary body starts.
    std::size_t Position() const { return block_start_ + pos_; }
    // The file offset where the last NextLine began to look for its line.
    std::size_t LineStart() const { return line_start_; }

private:
    bool ReadNextBlock()
    {
        if (file_pos_ >= size_) return false;
        cache_size_ = std::min(cache_size_, size_ - file_pos_);
        block_start_ = file_pos_;
        file_pos_ += cache_size_;
        pos_ = 0;
        return true;
    }
    char Cache(std::size_t position)
    {
        if (position < cache_size_) return data_[block_start_ + position];
        broken_ = true;
        return '\n';
    }

    const char* data_;
    std::size_t size_;
    std::size_t cache_size_;
    std::size_t block_start_ = 0;
    std::size_t file_pos_ = 0;
    std::size_t pos_ = 0;
    std::size_t written_ = 0;
    std::size_t line_start_ = 0;
    bool broken_ = false;
};

// Assimp's scans from `at`, each giving where it stops (ParsingUtils.h).
std::size_t BlanksFrom(const LineBuffer& buffer, std::size_t at)
{
    while (Assimp::IsSpace(buffer.At(at))) ++at;
    return at;
}

std::size_t LineSkippedFrom(const LineBuffer& buffer, std::size_t at)
{
    for (char c = buffer.At(at); c != '\r' && c != '\n' && c != '\0'; c = buffer.At(at)) ++at;
    while (buffer.At(at) == '\r' || buffer.At(at) == '\n') ++at;
    return at;
}

std::size_t SpacesAndLineEndsFrom(const LineBuffer& buffer, std::size_t at)
{
    for (char c = buffer.At(at); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = buffer.At(at)) ++at;
    return at;
}

// TokenMatch: the token followed by a blank or line end, which it passes too unless it is the zero.
bool TokenAt(const LineBuffer& buffer, std::size_t& at, const char* token)
{
    const std::size_t length = std::strlen(token);
    for (std::size_t i = 0; i < length; ++i) {
        if (buffer.At(at + i) != token[i]) return false;
    }
    const char next = buffer.At(at + length);
    if (!Assimp::IsSpaceOrNewLine(next)) return false;
    at += next == '\0' ? length : length + 1;
    return true;
}

// PLY::DOM's wrappers, which erase what the scan passed.
bool SkipSpaces(LineBuffer& buffer)
{
    buffer.Erase(BlanksFrom(buffer, 0));
    return !Assimp::IsLineEnd(buffer.At(0));
}

void SkipLine(LineBuffer& buffer)
{
    buffer.Erase(LineSkippedFrom(buffer, 0));
}

void SkipSpacesAndLineEnd(LineBuffer& buffer)
{
    buffer.Erase(SpacesAndLineEndsFrom(buffer, 0));
}

bool TokenMatch(LineBuffer& buffer, const char* token)
{
    std::size_t at = 0;
    if (!TokenAt(buffer, at, token)) return false;
    buffer.Erase(at);
    return true;
}

// PLY::DOM::SkipComments: a comment line is passed, into whatever follows its end in the buffer, unless
// it names a "TextureFile", which is then read as an element.
void SkipComments(LineBuffer& buffer)
{
    std::size_t at = BlanksFrom(buffer, 0);
    if (Assimp::IsLineEnd(buffer.At(at)) || !TokenAt(buffer, at, "comment")) return;
    at = BlanksFrom(buffer, at);
    if (Assimp::IsLineEnd(buffer.At(at))) at = LineSkippedFrom(buffer, at);
    std::size_t texture = at;
    if (TokenAt(buffer, texture, "TextureFile")) return;
    buffer.Erase(LineSkippedFrom(buffer, at));
}

struct TypeName {
    const char* token;
    PlyType type;
};

// PLY::Property::ParseDataType, in its order.
constexpr TypeName TYPE_NAMES[] = {
    {"char", PlyType::Int8},      {"int8", PlyType::Int8},       {"uchar", PlyType::UInt8},
    {"uint8", PlyType::UInt8},    {"short", PlyType::Int16},     {"int16", PlyType::Int16},
    {"ushort", PlyType::UInt16},  {"uint16", PlyType::UInt16},   {"int32", PlyType::Int32},
    {"int", PlyType::Int32},      {"uint32", PlyType::UInt32},   {"uint", PlyType::UInt32},
    {"float", PlyType::Float32},  {"float32", PlyType::Float32}, {"double64", PlyType::Float64},
    {"double", PlyType::Float64}, {"float64", PlyType::Float64},
};

// PLY::Property::ParseSemantic, in its order; a property's semantic is its index here, -1 for none.
constexpr const char* PROPERTY_SEMANTICS[] = {
    "red", "green", "blue", "alpha", "vertex_index", "vertex_indices", "texcoord", "material_index",
    "ambient_red", "ambient_green", "ambient_blue", "ambient_alpha", "diffuse_red", "diffuse_green",
    "diffuse_blue", "diffuse_alpha", "specular_red", "specular_green", "specular_blue", "specular_alpha",
    "opacity", "specular_power", "r", "g", "b", "u", "s", "tx", "texture_u", "v", "t", "ty", "texture_v",
    "x", "y", "z", "nx", "ny", "nz",
};

// PLY::Element::ParseSemantic, in its order.
constexpr const char* ELEMENT_SEMANTICS[] = {"vertex", "face", "tristrips", "edge", "material", "TextureFile"};
constexpr int VERTEX = 0;
constexpr int FACE = 1;
constexpr int TRISTRIPS = 2;
constexpr int MATERIAL = 4;
constexpr int TEXTURE_FILE = 5;

template <std::size_t N>
int IndexOf(const char* const (&names)[N], const std::string& name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i]) return static_cast<int>(i);
    }
    return -1;
}

bool SemanticIs(int semantic, const char* name)
{
    return semantic >= 0 && std::strcmp(PROPERTY_SEMANTICS[semantic], name) == 0;
}

bool IsVertexIndex(int semantic)
{
    return SemanticIs(semantic, "vertex_index") || SemanticIs(semantic, "vertex_indices");
}

bool IsTexcoord(int semantic) { return SemanticIs(semantic, "texcoord"); }

bool IsFloat(PlyType type)
{
    return type == PlyType::Float32 || type == PlyType::Float64;
}

struct AssimpProperty {
    bool is_list = false;
    PlyType type = PlyType::None;
    PlyType count_type = PlyType::None;
    int semantic = -1;
};

struct AssimpElement {
    int semantic = -1;
    // strtoul10, which wraps.
    std::uint32_t count = 0;
    std::vector<AssimpProperty> properties;
};

// The last list property of the element with the semantic, as PLYImporter::LoadFace picks it; -1 for none.
int LastList(const AssimpElement& element, bool (*semantic)(int))
{
    int found = -1;
    for (std::size_t i = 0; i < element.properties.size(); ++i) {
        if (element.properties[i].is_list && semantic(element.properties[i].semantic)) found = static_cast<int>(i);
    }
    return found;
}

// The same for an element of our header, by the semantics Assimp gives its names.
int LastList(const PlyElement& element, bool (*semantic)(int))
{
    int found = -1;
    for (std::size_t i = 0; i < element.properties.size(); ++i) {
        const PlyProperty& property = element.properties[i];
        if (property.is_list && semantic(IndexOf(PROPERTY_SEMANTICS, property.name))) found = static_cast<int>(i);
    }
    return found;
}

// PLYImporter::LoadFace reads the corners of a face with 6 to 8 texture coordinates, two per corner.
std::string CheckFaceTexcoords(std::uint64_t corners, std::uint64_t texcoords, std::uint64_t face)
{
    if (texcoords / 3 != 2 || corners > (texcoords - 1) / 2) return {};
    return "face " + std::to_string(face) + " has " + std::to_string(texcoords) + " texture coordinates but only " +
           std::to_string(corners) + " corners";
}

const char* const NOT_A_LINE_OF_VALUES = " is not one line of values as Assimp's reader reads them";
const char* const SHORT_LIST = " holds a list shorter than its length";
// Values for its first properties only, the others single values: Assimp's reader reads those from what
// earlier lines left in its buffer, or as 0 where they left nothing (see FillShortPlyEntries).
const char* const SHORT_ENTRY = " holds values for its first properties only";

// Whether the properties from `first` on are single values, no lists: those an entry may lack.
template <typename Property>
bool OnlySingleValuesFrom(const std::vector<Property>& properties, std::size_t first)
{
    return std::none_of(properties.begin() + static_cast<std::ptrdiff_t>(first), properties.end(),
                        [](const Property& property) { return property.is_list; });
}

// How the values of an element's entries are read, worked out once for the element rather than for every
// value: per property the form of its value (of a list, its length's form and its items'), and the face
// lists PLYImporter::LoadFace reads (-1 for none).
enum class ValueForm : std::uint8_t { Unsigned, Signed, Real };

ValueForm FormOf(PlyType type)
{
    if (IsFloat(type)) return ValueForm::Real;
    const bool is_signed = type == PlyType::Int8 || type == PlyType::Int16 || type == PlyType::Int32;
    return is_signed ? ValueForm::Signed : ValueForm::Unsigned;
}

struct EntryLayout {
    struct Value {
        bool is_list;
        // The single value, or the list's length.
        ValueForm form;
        ValueForm item_form;
    };
    std::vector<Value> values;
    // The first property from which on all are single values: those an entry may lack.
    std::size_t singles_from = 0;
    int corner_list = -1;
    int texcoord_list = -1;

    explicit EntryLayout(const AssimpElement& element)
    {
        for (std::size_t p = 0; p < element.properties.size(); ++p) {
            const AssimpProperty& property = element.properties[p];
            values.push_back({property.is_list, FormOf(property.is_list ? property.count_type : property.type),
                              FormOf(property.type)});
            if (property.is_list) singles_from = p + 1;
        }
        corner_list = element.semantic == FACE ? LastList(element, IsVertexIndex) : -1;
        texcoord_list = element.semantic == FACE ? LastList(element, IsTexcoord) : -1;
    }
};

// The values of a text body's line as PLY::PropertyInstance::ParseValue reads them, through `Line`, which
// gives the byte at an index of Assimp's line buffer. Every scan stops at the line's end.
template <typename Line>
class ValueScanner {
public:
    explicit ValueScanner(Line line) : line_(line) {}

    // PLY::ElementInstance::ParseInstance on the line: it must hold exactly the entry's values as Assimp
    // reads them, so that Assimp never reads on into what earlier lines left behind. A problem starting with
    // a blank goes after the entry's name. `length`, when given, gets the bytes before the line's end.
    std::string CheckEntry(const EntryLayout& layout, std::uint32_t entry, std::size_t* length = nullptr) const
    {
        std::size_t at = 0;
        std::uint32_t corners = 0;
        std::uint32_t texcoords = 0;
        if (const char* problem = ScanEntry(layout, at, corners, texcoords)) return problem;
        if (length != nullptr) *length = at;
        return layout.texcoord_list >= 0 ? CheckFaceTexcoords(corners, texcoords, entry) : std::string();
    }

    // CheckEntry without a word of its problem, for the walk over millions of sound entries: whether the
    // entry passes, and then in `length` the bytes before the line's end.
    bool IsSoundEntry(const EntryLayout& layout, std::uint32_t entry, std::size_t& length) const
    {
        std::size_t at = 0;
        std::uint32_t corners = 0;
        std::uint32_t texcoords = 0;
        if (ScanEntry(layout, at, corners, texcoords) != nullptr) return false;
        if (layout.texcoord_list >= 0 && !CheckFaceTexcoords(corners, texcoords, entry).empty()) return false;
        length = at;
        return true;
    }

private:
    // The entry's values from `at` on, up to the line's end: what is wrong with them, or null. The list
    // lengths of the face lists go to `corners` and `texcoords`.
    const char* ScanEntry(const EntryLayout& layout, std::size_t& at, std::uint32_t& corners,
                          std::uint32_t& texcoords) const
    {
        for (std::size_t p = 0; p < layout.values.size(); ++p) {
            const EntryLayout::Value& property = layout.values[p];
            at = Blanks(at);
            if (Assimp::IsLineEnd(line_[at])) return p > 0 && p >= layout.singles_from ? SHORT_ENTRY : NOT_A_LINE_OF_VALUES;
            std::uint32_t value = 0;
            if (!ReadValue(at, property.form, value)) return NOT_A_LINE_OF_VALUES;
            if (!property.is_list) continue;
            for (std::uint32_t item = 0; item < value; ++item) {
                std::uint32_t ignored = 0;
                if (!ReadValue(at, property.item_form, ignored)) return SHORT_LIST;
            }
            if (static_cast<int>(p) == layout.corner_list) corners = value;
            if (static_cast<int>(p) == layout.texcoord_list) texcoords = value;
        }
        at = Blanks(at);
        if (!Assimp::IsLineEnd(line_[at])) return " holds more values than its properties";
        return nullptr;
    }

    std::size_t Blanks(std::size_t at) const
    {
        while (Assimp::IsSpace(line_[at])) ++at;
        return at;
    }

    // Reads one value at `at`, which must end at a blank or the line's end. Inlined: a text body holds
    // millions of values.
    [[gnu::always_inline]] bool ReadValue(std::size_t& at, ValueForm form, std::uint32_t& value) const
    {
        at = Blanks(at);
        if (Assimp::IsLineEnd(line_[at])) return false;
        const std::size_t length = ValueLength(at, form, value);
        if (length == 0) return false;
        at += length;
        return Assimp::IsSpaceOrNewLine(line_[at]);
    }

    // The length of the value Assimp's ParseValue reads at `at`, read with its own readers (strtoul10,
    // strtol10's sign and strtoul10, fast_atoreal_move), 0 where it reads none or throws; `value` as
    // ConvertTo<unsigned int> gives it for integers.
    [[gnu::always_inline]] std::size_t ValueLength(std::size_t at, ValueForm form, std::uint32_t& value) const
    {
        std::string copied;
        const std::string_view word = line_.Word(at, copied);
        if (form == ValueForm::Real) {
            float ignored = 0.0f;
            return AssimpRealLength(word, ignored);
        }
        // strtoul10 stops at the word's end: a blank, a line end or the copy's zero. strtol10 negates the int
        // strtoul10 gives, which would overflow for -2147483648 here: the same bits come from negating it
        // unsigned.
        const char* const text = word.data();
        const bool negative = form == ValueForm::Signed && *text == '-';
        const char* const digits = form == ValueForm::Signed && (*text == '-' || *text == '+') ? text + 1 : text;
        const char* end = digits;
        value = Assimp::strtoul10(digits, &end);
        if (negative) value = 0u - value;
        return static_cast<std::size_t>(end - text);
    }

    Line line_;
};

// A line of Assimp's buffer that ends in the '\n' its reader wrote: no scan of a value passes that byte.
struct EndedLine {
    const char* bytes;
    char operator[](std::size_t i) const { return bytes[i]; }
    // The value's word from `i` on, up to its blank or line end (which stays in the bytes after it).
    std::string_view Word(std::size_t i, std::string&) const
    {
        std::size_t end = i;
        while (!Assimp::IsSpaceOrNewLine(bytes[end])) ++end;
        return {bytes + i, end - i};
    }
};

// The buffer as it is, for the last line of a file without a line end, after which Assimp reads what
// earlier lines left.
struct WholeBuffer {
    const LineBuffer* buffer;
    char operator[](std::size_t i) const { return buffer->At(i); }
    // The value's word from `i` on, copied up to its blank or line end (past the buffer's end, where a zero
    // is read): ended by a zero, at which Assimp's number readers stop as they stop at those.
    std::string_view Word(std::size_t i, std::string& copied) const
    {
        for (char c = buffer->At(i); !Assimp::IsSpaceOrNewLine(c); c = buffer->At(++i)) copied += c;
        return copied;
    }
};

// How far the walk over a text body gets between two news to a reader beside it.
constexpr std::size_t PASS_STEP = 256 * 1024;

const char* NEVER_ENDS = "Assimp's reader would not find the end of its header";
const char* BEYOND_FIRST_BLOCK = "its header runs past the first block Assimp's reader reads";

// Reads the header as PLYImporter::InternReadFile and PLY::DOM::ParseHeader do.
class AssimpHeaderReader {
public:
    AssimpHeaderReader(const char* data, std::size_t size) : stream_(data, size) {}

    std::string Read()
    {
        LineBuffer magic;
        if (!stream_.NextLine(magic)) return NEVER_ENDS;
        for (int i = 0; i < 3; ++i) {
            if ((magic.At(i) | 0x20) != "ply"[i]) return "Assimp's reader finds no \"ply\" at its start";
        }
        LineBuffer format_line;
        if (!stream_.NextLine(format_line)) return NEVER_ENDS;
        if (std::string problem = ReadFormat(format_line); !problem.empty()) return problem;

        if (!NextLine()) return problem_;
        while (true) {
            SkipComments(buffer_);
            AssimpElement element;
            if (ParseElement(element)) {
                elements.push_back(std::move(element));
            } else if (!problem_.empty()) {
                return problem_;
            } else if (TokenMatch(buffer_, "end_header")) {
                break;
            } else if (!NextLine()) {
                return problem_;
            }
        }
        if (buffer_.Overrun()) return "Assimp's reader reads past its line buffer in the header";
        body_start = stream_.Position();
        if (format == PlyFormat::Ascii) SkipSpacesAndLineEnd(buffer_);
        return {};
    }

    // Walks the text body as PLY::DOM::ParseElementInstanceLists does, one line per entry, in the one
    // pass over it: the entries of the elements Assimp reads must each be a line of their values, and
    // those after the last it reads (with a header as ours, `ours`) must be in the file.
    std::string CheckAsciiBody(const zolt::io::MappedFile& file, const PlyHeader& ours, PassedBytes* passed)
    {
        std::size_t next_pass = 0;
        // What lies before the next entry's line is checked, and so is every count Assimp acts on there: a
        // reader beside may take it, but for its last byte, so that it cannot finish that line and act on
        // what follows before the check got there.
        const auto pass = [&] {
            if (passed == nullptr || stream_.Position() < next_pass) return;
            passed->Pass(stream_.Position() - 1);
            next_pass = stream_.Position() + PASS_STEP;
            // Assimp reads its own copy: the walk keeps only what it still looks at in memory.
            file.Release(stream_.Position() - std::min(stream_.Position(), PASS_STEP));
        };
        // Lines before the file's last line end may be read in place: every scan of them stops there.
        std::size_t last_line_end = file.Size();
        while (last_line_end > 0 && !Assimp::IsLineEnd(file.Data()[last_line_end - 1])) --last_line_end;
        std::size_t next_ours = 0;
        for (const AssimpElement& element : elements) {
            if (element.semantic == TEXTURE_FILE) continue;
            const PlyElement& mine = ours.elements[next_ours++];
            // From here on Assimp reads nothing (HeaderDifference).
            if (element.count != mine.count) {
                --next_ours;
                break;
            }
            if (std::string problem = PlyTextCountProblem(mine, file.Size() - stream_.Position()); !problem.empty()) {
                return problem;
            }
            const bool skipped = element.semantic < 0 || element.properties.empty();
            const EntryLayout layout(element);
            for (std::uint32_t entry = 0; entry < element.count; ++entry) {
                pass();
                // Assimp reads the entry's line; a sound line that ends in the current block of its cache is
                // checked in the file and then copied as Assimp copies it.
                const std::size_t start = skipped ? std::string::npos : stream_.PlainLineStart();
                if (start < last_line_end) {
                    std::size_t length = 0;
                    if (ValueScanner<EndedLine>({file.Data() + start}).IsSoundEntry(layout, entry, length) &&
                        stream_.TakeLine(buffer_, start, length)) {
                        wrote_line_ = ended_line_ = true;
                        continue;
                    }
                }
                NextLine(false);
                const auto which = [&] {
                    return "entry " + std::to_string(entry) + " of element \"" + ElementName(element) + "\"";
                };
                if (stream_.Broken()) return "Assimp's reader reads past the file before " + which();
                if (!wrote_line_) return "it ends inside element \"" + mine.name + "\"";
                std::string problem =
                    ended_line_
                        ? ValueScanner<EndedLine>({buffer_.Data()}).CheckEntry(layout, entry)
                        : ValueScanner<WholeBuffer>({&buffer_}).CheckEntry(layout, entry);
                if (!problem.empty()) {
                    // A last line cut short is a file that ends early.
                    if ((problem == NOT_A_LINE_OF_VALUES || problem == SHORT_LIST) && RestIsBlank(file)) {
                        return "it ends inside element \"" + mine.name + "\"";
                    }
                    short_entry = problem == SHORT_ENTRY;
                    return problem[0] == ' ' ? which() + problem : problem;
                }
                if (skipped) {
                    SkipComments(buffer_);
                    SkipLine(buffer_);
                }
            }
        }
        // And the line after the last entry.
        NextLine(false);
        if (stream_.Broken()) return "Assimp's reader reads past the file after its last entry";
        if (buffer_.Overrun()) return "Assimp's reader reads past its line buffer in the body";
        return CheckPlyTextElements(file, ours, next_ours, stream_.LineStart());
    }

    PlyFormat format = PlyFormat::Ascii;
    std::vector<AssimpElement> elements;
    // Whether the body's problem is an entry with values for its first properties only.
    bool short_entry = false;
    // The cache position after the "end_header" line.
    std::size_t body_start = 0;

    static std::string ElementName(const AssimpElement& element)
    {
        return element.semantic < 0 ? std::string("unknown") : ELEMENT_SEMANTICS[element.semantic];
    }

private:
    // In the header every line must come from the first block; at the end of the file Assimp's loop reads
    // the same buffer again for ever.
    bool NextLine(bool in_header = true)
    {
        const bool read = stream_.NextLine(buffer_);
        ended_line_ = read;
        // At the end of the file Assimp parses what the buffer holds: a last line without its end, or
        // the previous line once more.
        wrote_line_ = read || stream_.Written() > 0;
        if (!in_header) return read;
        if (!read) {
            problem_ = NEVER_ENDS;
            return false;
        }
        if (!stream_.InFirstBlock()) {
            problem_ = BEYOND_FIRST_BLOCK;
            return false;
        }
        // Assimp takes the length of unknown names with strlen: it must meet the zero at the vector's end.
        if (buffer_.At(buffer_.Size() - 1) != '\0') {
            problem_ = "a header line fills Assimp's whole line buffer";
            return false;
        }
        return true;
    }

    std::string ReadFormat(LineBuffer& line)
    {
        std::size_t at = SpacesAndLineEndsFrom(line, 0);
        if (!TokenAt(line, at, "format")) return "Assimp's reader finds no format on the second line";
        if (TokenAt(line, at, "ascii")) {
            format = PlyFormat::Ascii;
            return {};
        }
        static const char binary[] = "binary_";
        for (std::size_t i = 0; i + 1 < sizeof binary; ++i) {
            if (line.At(at + i) != binary[i]) return "Assimp's reader does not know its format";
        }
        const char order = line.At(at + sizeof binary - 1);
        format = order == 'b' || order == 'B' ? PlyFormat::BinaryBigEndian : PlyFormat::BinaryLittleEndian;
        return {};
    }

    PlyType ParseDataType()
    {
        for (const TypeName& name : TYPE_NAMES) {
            if (TokenMatch(buffer_, name.token)) return name.type;
        }
        return PlyType::None;
    }

    bool ParseProperty(AssimpProperty& property)
    {
        if (!SkipSpaces(buffer_) || !TokenMatch(buffer_, "property") || !SkipSpaces(buffer_)) return false;
        if (TokenMatch(buffer_, "list")) {
            property.is_list = true;
            if ((property.count_type = ParseDataType()) == PlyType::None) {
                SkipLine(buffer_);
                return false;
            }
            if (!SkipSpaces(buffer_)) return false;
        }
        if ((property.type = ParseDataType()) == PlyType::None) {
            SkipLine(buffer_);
            return false;
        }
        if (!SkipSpaces(buffer_)) return false;
        property.semantic = -1;
        for (std::size_t i = 0; i < std::size(PROPERTY_SEMANTICS) && property.semantic < 0; ++i) {
            if (TokenMatch(buffer_, PROPERTY_SEMANTICS[i])) property.semantic = static_cast<int>(i);
        }
        if (property.semantic < 0) SkipLine(buffer_);
        SkipSpacesAndLineEnd(buffer_);
        return true;
    }

    // PLY::Element::ParseElement; false with problem_ set where the header cannot be read on.
    bool ParseElement(AssimpElement& element)
    {
        if (!SkipSpaces(buffer_)) return false;
        if (!TokenMatch(buffer_, "element") && !TokenMatch(buffer_, "comment")) return false;
        if (!SkipSpaces(buffer_)) return false;
        for (std::size_t i = 0; i < std::size(ELEMENT_SEMANTICS) && element.semantic < 0; ++i) {
            if (TokenMatch(buffer_, ELEMENT_SEMANTICS[i])) element.semantic = static_cast<int>(i);
        }
        if (!SkipSpaces(buffer_)) return false;
        if (element.semantic == TEXTURE_FILE) {
            SkipSpacesAndLineEnd(buffer_);
            return true;
        }
        // strtoul10, not erased; an unknown name is read as the count. More digits than ours reads are
        // refused, which keeps this scan short however often it meets the same bytes.
        std::size_t digits = 0;
        for (; IsAsciiDigit(buffer_.At(digits)); ++digits) {
            if (digits == 19) {
                problem_ = "Assimp's reader finds an element count of more than 19 digits";
                return false;
            }
            element.count = element.count * 10u + static_cast<std::uint32_t>(buffer_.At(digits) - '0');
        }
        SkipSpacesAndLineEnd(buffer_);
        while (true) {
            if (!NextLine()) return false;
            SkipComments(buffer_);
            AssimpProperty property;
            if (!ParseProperty(property)) break;
            element.properties.push_back(property);
        }
        return true;
    }

    // Whether the file holds nothing but whitespace after the last line read.
    bool RestIsBlank(const zolt::io::MappedFile& file) const
    {
        for (std::size_t i = stream_.Position(); i < file.Size(); ++i) {
            if (!utils::IsCLocaleSpace(file.Data()[i])) return false;
        }
        return true;
    }

    AssimpStream stream_;
    LineBuffer buffer_;
    std::string problem_;
    bool wrote_line_ = false;
    // Whether the line in the buffer ends in the '\n' Assimp's reader writes after a line.
    bool ended_line_ = false;
};

// Bytes on which Assimp's line and word splitting and ours (istream words in lines ending at '\n' or '\r') differ.
std::string HeaderByteProblem(const char* data, std::size_t end)
{
    for (std::size_t i = 0; i < end; ++i) {
        const char c = data[i];
        if (c == '\0' || c == '\v' || c == '\f') {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            return std::string("its header holds byte ") + code + ", which Assimp's reader and ours split differently";
        }
    }
    return {};
}

// A name of the file as a reason quotes it: its first 40 bytes, printable, then "..." when it goes on.
std::string Quoted(const std::string& name)
{
    std::string quoted = "\"";
    for (std::size_t i = 0; i < name.size() && i < 40; ++i) quoted += name[i] >= ' ' && name[i] <= '~' ? name[i] : '?';
    return quoted + (name.size() > 40 ? "...\"" : "\"");
}

// Our header against Assimp's, with Assimp's empty "TextureFile" elements (texture comments) left out.
std::string HeaderDifference(const PlyHeader& ours, const AssimpHeaderReader& assimp)
{
    if (ours.format != assimp.format) return "Assimp's reader reads another format";
    std::vector<const AssimpElement*> elements;
    for (const AssimpElement& element : assimp.elements) {
        if (element.semantic != TEXTURE_FILE) elements.push_back(&element);
    }
    if (elements.size() != ours.elements.size()) {
        return "Assimp's reader finds " + std::to_string(elements.size()) + " elements in its header, ours " +
               std::to_string(ours.elements.size());
    }
    for (std::size_t e = 0; e < elements.size(); ++e) {
        const AssimpElement& theirs = *elements[e];
        const PlyElement& element = ours.elements[e];
        const std::string which = "element " + Quoted(element.name);
        if (theirs.semantic != IndexOf(ELEMENT_SEMANTICS, element.name) || theirs.count != element.count) {
            // Assimp counts an element it does not know as empty (it reads the count from the name). After
            // the last element it reads, such as the "camera" and "range_grid" that point-cloud tools
            // write after the vertices, that leaves nothing of the file read otherwise.
            if (std::all_of(elements.begin() + static_cast<std::ptrdiff_t>(e), elements.end(),
                            [](const AssimpElement* rest) { return rest->semantic < 0 && rest->count == 0; })) {
                return {};
            }
            return "Assimp's reader reads " + which + " with another name or count";
        }
        if (theirs.properties.size() != element.properties.size()) {
            return "Assimp's reader finds " + std::to_string(theirs.properties.size()) + " properties of " + which +
                   ", ours " + std::to_string(element.properties.size());
        }
        for (std::size_t p = 0; p < theirs.properties.size(); ++p) {
            const AssimpProperty& property = theirs.properties[p];
            const PlyProperty& mine = element.properties[p];
            if (property.is_list != mine.is_list || property.type != mine.type ||
                (mine.is_list && property.count_type != mine.count_type) ||
                property.semantic != IndexOf(PROPERTY_SEMANTICS, mine.name)) {
                return "Assimp's reader reads property " + Quoted(mine.name) + " of " + which + " otherwise";
            }
        }
    }
    return {};
}

// What PLYImporter does with the elements, whatever their bodies hold.
std::string ElementProblem(const std::vector<AssimpElement>& elements)
{
    int vertex_elements = 0;
    int face_elements = 0;
    std::uint64_t materials = 0;
    for (const AssimpElement& element : elements) {
        const std::string which = "element \"" + AssimpHeaderReader::ElementName(element) + "\"";
        // LoadVertex and LoadFace size the mesh's arrays for the first such element and write every
        // later one's entries into them.
        vertex_elements += element.semantic == VERTEX;
        face_elements += element.semantic == FACE || element.semantic == TRISTRIPS;
        if (vertex_elements > 1)
            return "it declares a second vertex element, which Assimp's reader writes past its vertices";
        if (face_elements > 1)
            return "it declares a second face or tristrips element, which Assimp's reader writes past its faces";
        if (element.semantic == MATERIAL) materials += element.count;
        if (element.count > 0 && element.properties.empty()) return which + " has entries but no properties";
        for (const AssimpProperty& property : element.properties) {
            // Assimp converts a float length to an integer, ours reads its bytes as one.
            if (property.is_list && IsFloat(property.count_type)) return which + " has a list with a float length";
        }
        if (element.semantic == FACE && LastList(element, IsTexcoord) >= 0 && LastList(element, IsVertexIndex) < 0) {
            return "its faces have texture coordinates but no corners, which Assimp's reader reads anyway";
        }
    }
    if (materials > MAX_PLY_MATERIALS) {
        return "it declares " + std::to_string(materials) + " materials, more than " +
               std::to_string(MAX_PLY_MATERIALS);
    }
    return {};
}

}  // namespace

std::string CheckPlyForAssimp(const zolt::io::MappedFile& file, const PlyHeader& ours, bool* short_entries,
                              PassedBytes* passed)
{
    if (short_entries != nullptr) *short_entries = false;
    const char* data = file.Data();
    const std::size_t size = file.Size();
    // A binary body that does not back its counts is refused for that first, however Assimp would read it.
    // The same walk notes the first face of a binary body whose texture coordinates Assimp would read past its
    // corners, which counts once the header is known to be Assimp's too (then our lists are its lists).
    std::vector<std::pair<int, int>> face_lists;  // corners and texture coordinates, by element
    for (const PlyElement& element : ours.elements) {
        const bool face = IndexOf(ELEMENT_SEMANTICS, element.name) == FACE;
        face_lists.emplace_back(face ? LastList(element, IsVertexIndex) : -1, face ? LastList(element, IsTexcoord) : -1);
    }
    std::string face_problem;
    const auto note_face = [&](std::size_t element, std::uint64_t row, const std::vector<std::uint64_t>& lengths) {
        const auto [corners, texcoords] = face_lists[element];
        if (texcoords < 0 || !face_problem.empty()) return;
        face_problem = CheckFaceTexcoords(corners >= 0 ? lengths[static_cast<std::size_t>(corners)] : 0,
                                          lengths[static_cast<std::size_t>(texcoords)], row);
    };
    // A text body is walked once, after the header, as Assimp reads it.
    if (ours.format != PlyFormat::Ascii) {
        if (std::string problem = CheckPlyBody(file, ours, note_face); !problem.empty()) return problem;
    }
    if (std::string problem = HeaderByteProblem(data, ours.body_offset); !problem.empty()) return problem;

    AssimpHeaderReader assimp(data, size);
    if (std::string problem = assimp.Read(); !problem.empty()) return problem;
    if (std::string problem = HeaderDifference(ours, assimp); !problem.empty()) return problem;
    // Assimp's body starts after the end of its "end_header" line, past one more '\n' (that of a "\r\n";
    // in a binary body it drops a first byte of 10 alike).
    std::size_t body_start = assimp.body_start;
    if (body_start < size && data[body_start] == '\n' &&
        (ours.format != PlyFormat::Ascii || (body_start > 0 && data[body_start - 1] == '\r'))) {
        ++body_start;
    }
    if (body_start != ours.body_offset) return "Assimp's reader starts the body elsewhere";
    // Its binary body starts with the rest of the first block, which must not be empty.
    if (ours.format != PlyFormat::Ascii && assimp.body_start >= ASSIMP_PLY_BLOCK_SIZE) return BEYOND_FIRST_BLOCK;
    if (std::string problem = ElementProblem(assimp.elements); !problem.empty()) return problem;
    if (ours.format == PlyFormat::Ascii) {
        std::string problem = assimp.CheckAsciiBody(file, ours, passed);
        if (short_entries != nullptr) *short_entries = assimp.short_entry;
        return problem;
    }
    return face_problem;
}

std::vector<char> FillShortPlyEntries(const zolt::io::MappedFile& file, const PlyHeader& header)
{
    if (header.format != PlyFormat::Ascii || header.body_offset > file.Size()) return {};
    const char* data = file.Data();
    const std::size_t size = file.Size();
    std::vector<char> filled;
    // Room for a zero per 16 bytes of text at first: Assimp's writer leaves one value out of some 100 bytes.
    filled.reserve(size + size / 8);
    filled.assign(data, data + header.body_offset);
    std::size_t at = header.body_offset;
    bool any = false;
    // Lines as Assimp's reader takes them: a line end that starts a line is passed up to its '\n'.
    const auto next_line = [&](std::size_t& begin, std::size_t& end) {
        if (at < size && Assimp::IsLineEnd(data[at])) {
            const std::size_t passed = at;
            while (at < size && data[at] != '\n') ++at;
            if (at < size) ++at;
            filled.insert(filled.end(), data + passed, data + at);
        }
        begin = end = at;
        const auto* bytes = reinterpret_cast<const unsigned char*>(data);
        while (end < size && !LINE_ENDS.ends[bytes[end]]) {
            // Every line end is below 14: text bytes are passed eight at a time.
            while (end + 8 <= size && !HasByteBelow14(bytes + end)) end += 8;
            while (end < size && bytes[end] >= 14) ++end;
            if (end < size && !LINE_ENDS.ends[bytes[end]]) ++end;
        }
        return begin < size;
    };
    for (const PlyElement& element : header.elements) {
        for (std::uint64_t entry = 0; entry < element.count; ++entry) {
            std::size_t begin = 0;
            std::size_t end = 0;
            if (!next_line(begin, end)) return {};
            // The values the entry's properties take, a list's length and items included, against the words.
            std::size_t word = begin;
            const auto next_word = [&](std::size_t& from, std::size_t& to) {
                while (word < end && Assimp::IsSpace(data[word])) ++word;
                from = to = word;
                while (to < end && !Assimp::IsSpace(data[to])) ++to;
                word = to;
                return from < to;
            };
            std::size_t missing = 0;
            for (std::size_t p = 0; p < element.properties.size(); ++p) {
                const PlyProperty& property = element.properties[p];
                std::size_t from = 0;
                std::size_t to = 0;
                if (!next_word(from, to)) {
                    if (p == 0 || !OnlySingleValuesFrom(element.properties, p)) return {};
                    missing = element.properties.size() - p;
                    break;
                }
                if (!property.is_list) continue;
                std::uint64_t length = 0;
                for (std::size_t i = from; i < to; ++i) {
                    if (!IsAsciiDigit(data[i]) || length > size) return {};
                    length = length * 10u + static_cast<std::uint64_t>(data[i] - '0');
                }
                for (std::uint64_t item = 0; item < length; ++item) {
                    if (!next_word(from, to)) return {};
                }
            }
            filled.insert(filled.end(), data + begin, data + end);
            if (missing > 0) {
                if (filled.size() + 2 * missing > 2 * size) return {};
                for (std::size_t i = 0; i < missing; ++i) filled.insert(filled.end(), {' ', '0'});
                any = true;
            }
            // The line's end, as the file has it.
            at = end;
            if (at < size) filled.push_back(data[at++]);
        }
    }
    if (!any) return {};
    filled.insert(filled.end(), data + at, data + size);
    return filled;
}

std::string PassWithShortEntriesFilled(const zolt::io::MappedFile& file, const PlyHeader& header, std::string problem,
                                       bool short_entries, std::vector<char>& filled_text)
{
    if (!short_entries) return problem;
    // Entries without the last values, as Assimp's own writer leaves them: Assimp reads its zero-filled text.
    std::vector<char> filled = FillShortPlyEntries(file, header);
    if (filled.empty()) return problem;
    // Filled, the text must pass whole: otherwise the short entry is what the file is refused for.
    if (!CheckPlyForAssimp(zolt::io::MappedFile(filled.data(), filled.size()), header).empty()) return problem;
    filled_text = std::move(filled);
    return {};
}

}  // namespace ai_utils
