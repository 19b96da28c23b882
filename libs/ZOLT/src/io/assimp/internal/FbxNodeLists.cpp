/*
 * Copies a binary FBX file into a new buffer, closing each list of nested records with a null
 * record. CloseFbxNodeLists checks the magic, copies the header and picks the field width from the
 * version; NodeListWriter then walks the top-level records, recursing into nested ones, and ends
 * with the footer. Added bytes shift all that follows, so each record's end offset is set only
 * once its whole subtree is in the output. The first failure stops the walk, and the caller gets
 * an empty vector with the reason in problem.
 */
#include "ZOLT/src/io/assimp/internal/FbxNodeLists.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ai_utils {

namespace {

constexpr char MAGIC[] = "Kaydara FBX Binary  \0\x1a\0";
// The literal holds zero bytes of its own, so its length comes from sizeof less the terminator: 23
// bytes, which makes the header 27 with the version.
constexpr std::size_t MAGIC_SIZE = sizeof(MAGIC) - 1;
constexpr std::size_t HEADER_SIZE = MAGIC_SIZE + 4;
// Versions from this one write the three record fields with 64 bits.
constexpr std::uint32_t FIRST_WIDE_VERSION = 7500;
constexpr std::size_t FOOTER_ID_SIZE = 16;
// Deeper than any file Assimp writes; it keeps the walk's recursion bounded.
constexpr int MAX_DEPTH = 64;

class NodeListWriter {
public:
    // A null record is three fields and the name length byte: 13 bytes with 4-byte fields, 25 with
    // 8-byte ones. The data is not copied and must outlive the writer.
    NodeListWriter(const char* data, std::size_t size, std::size_t field_size)
        : data_(data), size_(size), field_(field_size), null_record_(3 * field_size + 1)
    {
    }

    // The top-level records up to its null record, then the null record and the footer.
    bool Write(std::vector<char>& out, std::string& problem)
    {
        std::size_t cursor = HEADER_SIZE;
        for (;;) {
            // Ensures that a whole record header can be read at cursor, as ReadField and
            // WriteRecord do no such check themselves.
            if (cursor + null_record_ > size_) return Fail("the top-level node list has no null record", problem);
            if (ReadField(cursor) == 0) break;
            if (!WriteRecord(cursor, size_, 0, out, problem)) return false;
        }
        if (!IsNullRecord(cursor)) return Fail("the top-level null record holds other bytes", problem);
        out.insert(out.end(), data_ + cursor, data_ + cursor + null_record_);
        cursor += null_record_;
        WriteFooter(cursor, out);
        return true;
    }

private:
    std::uint64_t ReadField(std::size_t at) const
    {
        if (field_ == 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, data_ + at, 4);
            return value;
        }
        std::uint64_t value = 0;
        std::memcpy(&value, data_ + at, 8);
        return value;
    }

    void WriteField(std::vector<char>& out, std::size_t at, std::uint64_t value) const
    {
        if (field_ == 4) {
            const auto narrow = static_cast<std::uint32_t>(value);
            std::memcpy(out.data() + at, &narrow, 4);
        } else {
            std::memcpy(out.data() + at, &value, 8);
        }
    }

    bool IsNullRecord(std::size_t at) const
    {
        return std::all_of(data_ + at, data_ + at + null_record_, [](char c) { return c == 0; });
    }

    static bool Fail(const std::string& why, std::string& problem)
    {
        problem = why;
        return false;
    }

    // The record at cursor, which must end by limit, with its nested records; cursor moves past it.
    bool WriteRecord(std::size_t& cursor, std::size_t limit, int depth, std::vector<char>& out, std::string& problem)
    {
        // Top-level records have depth 0, so 65 levels pass.
        if (depth > MAX_DEPTH) return Fail("its nodes nest deeper than " + std::to_string(MAX_DEPTH), problem);
        const std::size_t start = cursor;
        const std::uint64_t end = ReadField(start);
        const std::uint64_t property_bytes = ReadField(start + 2 * field_);
        const std::size_t name_at = start + 3 * field_;
        const std::size_t name_size = static_cast<unsigned char>(data_[name_at]);
        const std::uint64_t properties_end = name_at + 1 + name_size + property_bytes;
        // Must come before the copy below. The test of property_bytes alone catches a value so
        // large that the sum in properties_end wraps round to a small number.
        if (end > limit || properties_end > end || property_bytes > limit) {
            return Fail("the node record at byte " + std::to_string(start) + " reaches beyond its list", problem);
        }
        const std::size_t out_start = out.size();
        out.insert(out.end(), data_ + start, data_ + properties_end);
        cursor = static_cast<std::size_t>(properties_end);
        bool nested = false;
        while (cursor < end) {
            if (cursor + null_record_ > end) {
                return Fail("the node record at byte " + std::to_string(start) + " ends inside a nested record",
                            problem);
            }
            if (ReadField(cursor) == 0) {
                if (!IsNullRecord(cursor)) return Fail("a null record holds other bytes", problem);
                // Skipped, not copied: the one written after the loop takes its place, so a list
                // that was already closed does not get two.
                cursor += null_record_;
                continue;
            }
            if (!WriteRecord(cursor, static_cast<std::size_t>(end), depth + 1, out, problem)) return false;
            nested = true;
        }
        if (nested) out.insert(out.end(), null_record_, '\0');
        // The output starts with the file header, so its size is an absolute file offset. With
        // 4-byte fields, a record at 27 with a one-byte name, no properties and one such child
        // ends at 55 in the input; the added 13 bytes make that 68.
        WriteField(out, out_start, out.size());
        return true;
    }

    // The footer's id, the zeros that align what follows to 16 bytes (16 when it is aligned already), and
    // the rest as written.
    void WriteFooter(std::size_t cursor, std::vector<char>& out) const
    {
        if (cursor + FOOTER_ID_SIZE > size_) {
            out.insert(out.end(), data_ + cursor, data_ + size_);
            return;
        }
        // An id ending at 100 is followed by 12 zeros, one ending at 96 by 16.
        const std::size_t old_padding = 16 - (cursor + FOOTER_ID_SIZE) % 16;
        out.insert(out.end(), data_ + cursor, data_ + cursor + FOOTER_ID_SIZE);
        cursor += FOOTER_ID_SIZE;
        const bool padded = cursor + old_padding <= size_ &&
                            std::all_of(data_ + cursor, data_ + cursor + old_padding, [](char c) { return c == 0; });
        if (padded) {
            // Counted from the output's own size, since the added null records may have changed
            // the alignment. If the expected zeros were not found, the rest is copied unchanged.
            out.insert(out.end(), 16 - out.size() % 16, '\0');
            cursor += old_padding;
        }
        out.insert(out.end(), data_ + cursor, data_ + size_);
    }

    const char* data_;
    std::size_t size_;
    std::size_t field_;
    std::size_t null_record_;
};

}  // namespace

std::vector<char> CloseFbxNodeLists(const char* data, std::size_t size, std::string& problem)
{
    if (size < HEADER_SIZE || std::memcmp(data, MAGIC, MAGIC_SIZE) != 0) {
        problem = "it is no binary FBX file";
        return {};
    }
    std::uint32_t version = 0;
    std::memcpy(&version, data + MAGIC_SIZE, 4);
    std::vector<char> out(data, data + HEADER_SIZE);
    out.reserve(size + size / 8);
    NodeListWriter writer(data, size, version >= FIRST_WIDE_VERSION ? 8 : 4);
    if (!writer.Write(out, problem)) return {};
    return out;
}

}  // namespace ai_utils
