#include "ZOLT/src/io/assimp/internal/FbxNodeLists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Binary FBX node trees built here from the format's layout: a 27-byte header, then records of "end offset,
// property count, property bytes" (32-bit fields before version 7500, 64-bit from it), a name length and
// the name, the properties and the nested records; a nested list ends with a null record, the top-level
// list too, and the footer follows.
namespace {

struct Node {
    std::string name;
    std::string properties;  // already encoded, e.g. an 'I' and four bytes
    std::uint32_t property_count = 0;
    std::vector<Node> children;
};

class FbxBytes {
public:
    explicit FbxBytes(std::uint32_t version) : wide_(version >= 7500)
    {
        bytes_.assign("Kaydara FBX Binary  \0\x1a\0", 23);
        Put(version, 4);
    }

    // As a sound writer writes it (null records after nested lists), or as Assimp 5.2's writer does.
    void Write(const std::vector<Node>& top, bool null_records)
    {
        for (const Node& node : top) WriteNode(node, null_records);
        bytes_.append(NullRecordSize(), '\0');
        // Footer: its id, zeros to a 16-byte boundary (16 when aligned), four zeros, the version, 120 zeros
        // and the magic end.
        bytes_.append("\xfa\xbc\xab\x09\xd0\xc8\xd4\x66\xb1\x76\xfb\x83\x1c\xf7\x26\x7e", 16);
        bytes_.append(16 - bytes_.size() % 16, '\0');
        bytes_.append(4, '\0');
        bytes_.append(bytes_.substr(23, 4));
        bytes_.append(120, '\0');
        bytes_.append("\xf8\x5a\x8c\x6a\xde\xf5\xd9\x7e\xec\xe9\x0c\xe3\x75\x8f\x29\x0b", 16);
    }

    std::size_t NullRecordSize() const { return wide_ ? 25 : 13; }
    std::string& Bytes() { return bytes_; }

private:
    void Put(std::uint64_t value, std::size_t size) { bytes_.append(reinterpret_cast<const char*>(&value), size); }

    void WriteNode(const Node& node, bool null_records)
    {
        const std::size_t field = wide_ ? 8 : 4;
        const std::size_t start = bytes_.size();
        Put(0, field);
        Put(node.property_count, field);
        Put(node.properties.size(), field);
        bytes_ += static_cast<char>(node.name.size());
        bytes_ += node.name + node.properties;
        for (const Node& child : node.children) WriteNode(child, null_records);
        if (null_records && !node.children.empty()) bytes_.append(NullRecordSize(), '\0');
        const std::uint64_t end = bytes_.size();
        std::memcpy(&bytes_[start], &end, field);
    }

    bool wide_;
    std::string bytes_;
};

std::string Integer(std::int32_t value)
{
    return "I" + std::string(reinterpret_cast<const char*>(&value), 4);
}

std::vector<Node> Tree()
{
    Node version{"Version", Integer(1000), 1, {}};
    Node time{"CreationTimeStamp", "", 0, {version, {"Year", Integer(2026), 1, {}}}};
    Node header{"FBXHeaderExtension", "", 0, {{"FBXHeaderVersion", Integer(1003), 1, {}}, time}};
    return {header, {"References", "", 0, {}}, {"Objects", "", 0, {{"Model", Integer(7), 1, {version}}}}};
}

// Written without the null records of nested lists, the tree comes back as a sound writer writes it, footer
// alignment included, for both record widths; a sound file stays as it is.
TEST(FbxNodeListsTest, ClosesEveryNestedListWithItsNullRecord)
{
    for (const std::uint32_t version : {7400u, 7500u}) {
        SCOPED_TRACE(version);
        FbxBytes sound(version);
        sound.Write(Tree(), true);
        FbxBytes as_assimp_writes(version);
        as_assimp_writes.Write(Tree(), false);
        ASSERT_LT(as_assimp_writes.Bytes().size(), sound.Bytes().size());

        std::string problem;
        const std::vector<char> mended =
            ai_utils::CloseFbxNodeLists(as_assimp_writes.Bytes().data(), as_assimp_writes.Bytes().size(), problem);
        EXPECT_EQ(problem, "");
        EXPECT_EQ(std::string(mended.begin(), mended.end()), sound.Bytes());
        const std::vector<char> again = ai_utils::CloseFbxNodeLists(sound.Bytes().data(), sound.Bytes().size(), problem);
        EXPECT_EQ(std::string(again.begin(), again.end()), sound.Bytes());
    }
}

TEST(FbxNodeListsTest, RefusesWhatIsNoNodeTreeByName)
{
    FbxBytes file(7500);
    file.Write(Tree(), false);
    const std::string written = file.Bytes();
    struct Case {
        const char* name;
        std::string bytes;
        std::string problem;
    };
    std::string beyond = written;
    const std::uint64_t far = beyond.size() + 1;
    std::memcpy(&beyond[27], &far, 8);
    std::string unterminated = written.substr(0, written.rfind(std::string(25, '\0') + "\xfa\xbc"));
    const Case cases[] = {
        {"no FBX", "Kaydara FBX Text", "it is no binary FBX file"},
        {"record beyond the file", beyond, "the node record at byte 27 reaches beyond its list"},
        {"no top-level null record", unterminated, "the top-level node list has no null record"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string problem;
        EXPECT_TRUE(ai_utils::CloseFbxNodeLists(test.bytes.data(), test.bytes.size(), problem).empty());
        EXPECT_EQ(problem, test.problem);
    }
}

}  // namespace
