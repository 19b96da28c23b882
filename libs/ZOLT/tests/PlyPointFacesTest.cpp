/*
 * Checks two in-memory repairs of PLY bytes, DropPointFaces and NameFaceIndices, by comparing
 * their whole output with a file built from the same parts. The helpers glue a header, vertices
 * and faces together as strings, and each test runs a table of such inputs in a loop. A repair
 * that succeeds gives the complete new file and leaves the problem text empty; one that refuses
 * gives no bytes and a reason, which is compared word for word. Because whole files are compared,
 * a header edit that disturbs the body by a single byte fails too.
 */
#include "ZOLT/src/io/assimp/internal/PlyPointFaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// PLY files of points as Assimp's writer lays them out, built here: a header naming the vertex element and,
// last, a face element of one list property; the vertices; then one face of one corner per point (in
// binary a count byte and a 4-byte index, in text a line "1 index").
namespace {

const std::string kVertexHeader = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
const std::string kFaceHeader = "element face 3\nproperty list uchar int vertex_index\n";

// The elements text must end in a line end, as "end_header" is added straight after it. The
// comment line is there so that the exact comparisons also show that header lines outside the face
// element survive.
std::string Header(const std::string& format, const std::string& elements)
{
    return "ply\nformat " + format + " 1.0\ncomment written by hand\n" + elements + "end_header\n";
}

// Gives the same three points as kTextVertices, 12 bytes each and 36 in all. The floats are copied
// in the machine's own byte order, so they match the "binary_little_endian" header only on a
// little-endian machine.
std::string BinaryVertices()
{
    std::string bytes;
    for (int i = 0; i < 3; ++i) {
        const float point[3] = {static_cast<float>(i), 0.5f, -1.0f};
        bytes.append(reinterpret_cast<const char*>(point), sizeof point);
    }
    return bytes;
}

// Repeats the one index for every corner, so BinaryFace(1, 2) is 5 bytes and BinaryFace(3, 2) is
// 13: the count byte and three times the index 2.
std::string BinaryFace(std::uint8_t corners, std::int32_t index)
{
    std::string bytes(1, static_cast<char>(corners));
    for (std::int32_t i = 0; i < corners; ++i) bytes.append(reinterpret_cast<const char*>(&index), sizeof index);
    return bytes;
}

std::string BinaryPointFaces() { return BinaryFace(1, 0) + BinaryFace(1, 1) + BinaryFace(1, 2); }

const std::string kTextVertices = "0 0.5 -1\n1 0.5 -1\n2 0.5 -1\n";

// Turns the result into a string so that EXPECT_EQ can compare it. The string is built from
// iterators, not from a character pointer, so zero bytes in a binary body don't cut it short.
std::string Mend(const std::string& bytes, std::string& problem)
{
    const std::vector<char> mended = ai_utils::DropPointFaces(bytes.data(), bytes.size(), problem);
    return std::string(mended.begin(), mended.end());
}

TEST(PlyPointFacesTest, DropsTheFaceElementAndItsFaces)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const std::string binary = "binary_little_endian";
    // The last case has a face element that counts zero faces: its two header lines must go
    // although the body has nothing to remove.
    const Case cases[] = {
        {"binary", Header(binary, kVertexHeader + kFaceHeader) + BinaryVertices() + BinaryPointFaces(),
         Header(binary, kVertexHeader) + BinaryVertices()},
        {"text", Header("ascii", kVertexHeader + kFaceHeader) + kTextVertices + "1 0\n1 1\n1 2\n",
         Header("ascii", kVertexHeader) + kTextVertices},
        {"no faces", Header("ascii", kVertexHeader + "element face 0\nproperty list uchar int vertex_index\n") +
                         kTextVertices,
         Header("ascii", kVertexHeader) + kTextVertices},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new string for each case, so that a message left by one case can't show up in the
        // next.
        std::string problem;
        EXPECT_EQ(Mend(test.bytes, problem), test.expected);
        EXPECT_EQ(problem, "");
    }
}

TEST(PlyPointFacesTest, RefusesFilesOfAnotherShape)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string problem;
    };
    const std::string binary = "binary_little_endian";
    const std::string last = "the face element is not the header's last with one list of indices";
    const std::string corners = "a face has more than one corner";
    const std::string shorter = "the body is shorter than its faces";
    // Several bodies are built to fail for one reason only. The binary triangle is cut to 5 bytes,
    // the size of a one-corner face, so the body keeps its expected length of 36 + 15 bytes and
    // only the count byte 3 gives it away. The text face of twelve corners starts with the digit
    // 1, so reading just the first character would take it for a single corner. A last text line
    // without its line end counts as a short body.
    const Case cases[] = {
        {"no end of header", "ply\nformat ascii 1.0\n" + kVertexHeader + kFaceHeader,
         "its header has no \"end_header\" line"},
        {"no face element", Header(binary, kVertexHeader) + BinaryVertices(), last},
        {"faces before the vertices", Header(binary, kFaceHeader + kVertexHeader) + BinaryPointFaces() + BinaryVertices(),
         last},
        {"faces of another list",
         Header("ascii", kVertexHeader + "element face 3\nproperty list uchar int vertex_flags\n") + kTextVertices +
             "1 0\n1 1\n1 2\n",
         last},
        {"face count not a number", Header("ascii", kVertexHeader + "element face 3x\nproperty list uchar int vertex_index\n"),
         "element \"face\" has no valid count"},
        {"faces of other index types",
         Header("ascii", kVertexHeader + "element face 3\nproperty list uint uint vertex_index\n") + kTextVertices +
             "1 0\n1 1\n1 2\n",
         last},
        {"binary triangle", Header(binary, kVertexHeader + kFaceHeader) + BinaryVertices() + BinaryFace(1, 0) +
                                BinaryFace(1, 1) + BinaryFace(3, 2).substr(0, 5),
         corners},
        {"text triangle", Header("ascii", kVertexHeader + kFaceHeader) + kTextVertices + "1 0\n1 1\n3 0 1 2\n", corners},
        {"text face of twelve corners",
         Header("ascii", kVertexHeader + kFaceHeader) + kTextVertices + "1 0\n12 0 1 2 0 1 2 0 1 2 0 1 2\n1 2\n", corners},
        {"binary body short", Header(binary, kVertexHeader + kFaceHeader) + BinaryFace(1, 0), shorter},
        {"text body short", Header("ascii", kVertexHeader + kFaceHeader) + "1 0\n1 1\n", shorter},
        {"text without last line end", Header("ascii", kVertexHeader + kFaceHeader) + kTextVertices + "1 0\n1 1\n1 2",
         shorter},
        {"big-endian", Header("binary_big_endian", kVertexHeader + kFaceHeader) + BinaryVertices() + BinaryPointFaces(),
         "the format is neither text nor little-endian binary"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string problem;
        // Refusal gives an empty result, never a partly changed file.
        EXPECT_EQ(Mend(test.bytes, problem), "");
        EXPECT_EQ(problem, test.problem);
    }
}

// A mesh's face list gets the name other readers look for; the rest of the file stays as it was.
TEST(PlyPointFacesTest, NamesTheFaceListAsOtherReadersDo)
{
    const std::string binary = "binary_little_endian";
    // One triangle of 13 bytes: the count byte 3, then three 4-byte indices of zero.
    const std::string triangle = BinaryFace(3, 0).substr(0, 1) + std::string(12, '\0');
    // The new name is two characters longer than "vertex_index", so the body moves by two bytes
    // and has to be copied along unchanged.
    const std::string named = "element face 3\nproperty list uchar int vertex_indices\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"binary", Header(binary, kVertexHeader + kFaceHeader) + BinaryVertices() + triangle + triangle + triangle,
         Header(binary, kVertexHeader + named) + BinaryVertices() + triangle + triangle + triangle},
        {"text", Header("ascii", kVertexHeader + kFaceHeader) + kTextVertices + "3 0 1 2\n3 2 1 0\n3 0 2 1\n",
         Header("ascii", kVertexHeader + named) + kTextVertices + "3 0 1 2\n3 2 1 0\n3 0 2 1\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string problem;
        const std::vector<char> mended = ai_utils::NameFaceIndices(test.bytes.data(), test.bytes.size(), problem);
        EXPECT_EQ(std::string(mended.begin(), mended.end()), test.expected);
        EXPECT_EQ(problem, "");
    }
    // A cloud without a face element has no list to rename, so it is refused with the same reason
    // that DropPointFaces gives.
    std::string problem;
    const std::string cloud = Header(binary, kVertexHeader) + BinaryVertices();
    EXPECT_TRUE(ai_utils::NameFaceIndices(cloud.data(), cloud.size(), problem).empty());
    EXPECT_EQ(problem, "the face element is not the header's last with one list of indices");
}

}  // namespace
