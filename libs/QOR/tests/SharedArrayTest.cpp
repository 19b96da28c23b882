// Small meshes placed in one shared vertex array: each draws exactly its own triangles, also after the
// array grew or failed to, replaces only its own vertices, and takes nothing that would need a new buffer.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "GlTestSupport.h"
#include "RefusedAllocation.h"
#include "QOR/ArrayObject.h"
#include "QOR/FrameBuffer.h"
#include "QOR/OpenGlInfo.h"

using namespace gl;

namespace qor::testing {
namespace {

constexpr int SIZE = 64;
const std::vector<std::uint32_t> QUAD_INDICES = {0, 1, 2, 2, 3, 0};

// The corners of the axis-aligned square with the given pixel bounds, in clip space.
std::vector<glm::vec2> Square(int left, int bottom, int right, int top) {
    const auto clip = [](int pixel) { return 2.0f * static_cast<float>(pixel) / SIZE - 1.0f; };
    return {{clip(left), clip(bottom)}, {clip(right), clip(bottom)}, {clip(right), clip(top)}, {clip(left), clip(top)}};
}

std::shared_ptr<ArrayObject> SharedSquare(const std::vector<glm::vec2>& corners) {
    return ArrayObject::CreateShared({{0, 2, corners.data()}}, 4, QUAD_INDICES.data(),
                                     static_cast<std::uint32_t>(QUAD_INDICES.size()), DrawMode::Triangles);
}

// The buffers a range's vertex array reads, as the driver has them bound: attributes 0 and 1, then the
// indices, with every byte each holds.
struct ArrayState {
    std::vector<GLuint> buffers;
    std::vector<std::vector<std::uint8_t>> contents;
    bool operator==(const ArrayState& other) const { return buffers == other.buffers && contents == other.contents; }
};

ArrayState StateOf(const ArrayObject& range) {
    ArrayState state;
    range.Bind();
    for (const GLuint attribute : {0u, 1u}) {
        GLint buffer = 0;
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        state.buffers.push_back(static_cast<GLuint>(buffer));
    }
    GLint indices = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &indices);
    state.buffers.push_back(static_cast<GLuint>(indices));
    range.Unbind();
    for (const GLuint buffer : state.buffers) {
        std::vector<std::uint8_t> bytes;
        if (buffer != 0) {
            glBindBuffer(GL_COPY_READ_BUFFER, buffer);
            GLint64 size = 0;
            glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
            bytes.resize(static_cast<std::size_t>(size));
            glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(size), bytes.data());
            glBindBuffer(GL_COPY_READ_BUFFER, 0);
        }
        state.contents.push_back(std::move(bytes));
    }
    return state;
}

class SharedArrayTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(AddTriangleProgram(programs_, "RED", "vec4(1.0, 0.0, 0.0, 1.0)")) << LogText();
        FrameBuffer::Settings settings;
        settings.width = SIZE;
        settings.height = SIZE;
        settings.colorFormats = {ColorFormat(0, 4)};
        target_ = FrameBuffer::Create(settings);
    }
    void TearDown() override {
        target_.reset();
        GlTest::TearDown();
    }

    static std::vector<const ArrayObject*> Arrays(const std::vector<std::shared_ptr<ArrayObject>>& owned) {
        std::vector<const ArrayObject*> arrays;
        for (const auto& array : owned) arrays.push_back(array.get());
        return arrays;
    }
    // Draws the arrays alone on black, one by one, and reads back whether each pixel is red.
    std::vector<bool> Draw(const std::vector<const ArrayObject*>& arrays) {
        return Render([&] {
            for (const ArrayObject* array : arrays) array->Draw();
        });
    }
    // The same through DrawRanges, which joins ranges that follow each other.
    std::vector<bool> DrawTogether(const std::vector<const ArrayObject*>& arrays) {
        return Render([&] { ArrayObject::DrawRanges(arrays); });
    }
    std::vector<bool> Render(const std::function<void()>& draw) {
        target_->Bind();
        glViewport(0, 0, SIZE, SIZE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        programs_.Use("RED");
        draw();
        std::vector<std::uint8_t> pixels(4 * SIZE * SIZE);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::vector<bool> red(SIZE * SIZE);
        for (int i = 0; i < SIZE * SIZE; ++i) red[i] = pixels[4 * i] == 255;
        target_->Unbind();
        return red;
    }

    // Whether exactly the pixels inside the squares are red.
    static bool ShowsExactly(const std::vector<bool>& red, const std::vector<std::vector<int>>& squares) {
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                bool inside = false;
                for (const auto& s : squares) inside = inside || (x >= s[0] && x < s[2] && y >= s[1] && y < s[3]);
                if (red[y * SIZE + x] != inside) return false;
            }
        }
        return true;
    }

    ProgramList programs_;
    std::shared_ptr<FrameBuffer> target_;
};

TEST_F(SharedArrayTest, EachRangeDrawsItsOwnTrianglesAlsoAfterTheArrayGrew) {
    // 300 squares of four vertices outgrow the first capacity several times; every one is a 2x2 cell
    // of a grid, so a range drawn from another's vertices or indices lights the wrong cell.
    std::vector<std::shared_ptr<ArrayObject>> squares;
    std::vector<std::vector<int>> cells;
    for (int i = 0; i < 300; ++i) {
        const int x = 3 * (i % 20), y = 3 * (i / 20);
        cells.push_back({x, y, x + 2, y + 2});
        squares.push_back(SharedSquare(Square(x, y, x + 2, y + 2)));
        ASSERT_NE(squares.back(), nullptr) << i;
        EXPECT_TRUE(squares.back()->IsShared());
    }
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{150}, std::size_t{299}}) {
        EXPECT_TRUE(ShowsExactly(Draw({squares[i].get()}), {cells[i]})) << "square " << i;
    }
    EXPECT_TRUE(ShowsExactly(Draw({squares[7].get(), squares[270].get()}), {cells[7], cells[270]}));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Meshes are uploaded when first drawn: ranges placed between draws, and one replaced before it was
// ever drawn, all show as placed.
TEST_F(SharedArrayTest, RangesPlacedBetweenDrawsShowAsPlaced) {
    std::vector<std::shared_ptr<ArrayObject>> squares;
    std::vector<std::vector<int>> cells;
    const auto place = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const int x = 3 * (i % 20), y = 3 * (i / 20);
            cells.push_back({x, y, x + 2, y + 2});
            squares.push_back(SharedSquare(Square(x, y, x + 2, y + 2)));
            ASSERT_NE(squares.back(), nullptr) << i;
        }
    };
    place(0, 10);
    EXPECT_TRUE(ShowsExactly(Draw(Arrays(squares)), cells));
    place(10, 12);
    // Moved before its first draw: the replaced positions win over the staged ones.
    const std::vector<glm::vec2> moved = Square(60, 60, 62, 62);
    squares.back()->SetBuffer(0, moved.data(), sizeof(glm::vec2));
    cells.back() = {60, 60, 62, 62};
    place(12, 300);
    EXPECT_TRUE(ShowsExactly(Draw(Arrays(squares)), cells));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// A row of squares placed one after the other, so that their ranges follow each other in the shared
// buffers, drawn in one call: exactly the listed squares show, whichever are left out or freed, in
// whatever order, and primitives never run on from one range into the next.
TEST_F(SharedArrayTest, RangesDrawnTogetherShowExactlyTheListedOnes) {
    enum class Placed {
        Indexed,
        Unindexed,
        Strip,
        // Two triangles and one index too many, which a triangle draw leaves out.
        UnfinishedTriangle,
    };
    struct Case {
        const char* what;
        Placed placed;
        std::vector<int> drawn;
        std::vector<int> freed;
    };
    const Case cases[] = {
        {"in placement order", Placed::Indexed, {0, 1, 2, 3, 4, 5}, {}},
        {"without one in the middle", Placed::Indexed, {0, 1, 2, 4, 5}, {}},
        {"without every other", Placed::Indexed, {0, 2, 4}, {}},
        {"in reverse order", Placed::Indexed, {5, 4, 3, 2, 1, 0}, {}},
        {"out of order", Placed::Indexed, {0, 2, 1, 3, 5, 4}, {}},
        {"beside a freed one", Placed::Indexed, {0, 1, 3, 4, 5}, {2}},
        {"without indices, without one in the middle", Placed::Unindexed, {0, 1, 2, 4, 5}, {}},
        {"without indices, in reverse order", Placed::Unindexed, {5, 4, 3, 2, 1, 0}, {}},
        {"without indices, in placement order", Placed::Unindexed, {0, 1, 2, 3, 4, 5}, {}},
        {"triangle strips in placement order", Placed::Strip, {0, 1, 2, 3, 4, 5}, {}},
        {"with an unfinished triangle each", Placed::UnfinishedTriangle, {0, 1, 2, 3, 4, 5}, {}},
    };
    const std::vector<std::uint32_t> stripIndices = {0, 1, 3, 2};
    const std::vector<std::uint32_t> unfinishedIndices = {0, 1, 2, 2, 3, 0, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<ArrayObject>> squares;
        std::vector<std::vector<int>> cells;
        for (int i = 0; i < 6; ++i) {
            cells.push_back({10 * i + 1, 8, 10 * i + 7, 16});
            const std::vector<glm::vec2> corners = Square(10 * i + 1, 8, 10 * i + 7, 16);
            switch (c.placed) {
                case Placed::Indexed: squares.push_back(SharedSquare(corners)); break;
                case Placed::Unindexed: {
                    const std::vector<glm::vec2> triangles = {corners[0], corners[1], corners[2],
                                                              corners[2], corners[3], corners[0]};
                    squares.push_back(ArrayObject::CreateShared({{0, 2, triangles.data()}}, 6, nullptr, 0, DrawMode::Triangles));
                    break;
                }
                case Placed::Strip:
                    squares.push_back(ArrayObject::CreateShared({{0, 2, corners.data()}}, 4, stripIndices.data(), 4,
                                                                DrawMode::TriangleStrip));
                    break;
                case Placed::UnfinishedTriangle:
                    squares.push_back(ArrayObject::CreateShared({{0, 2, corners.data()}}, 4, unfinishedIndices.data(), 7,
                                                                DrawMode::Triangles));
                    break;
            }
            ASSERT_TRUE(squares.back() && squares.back()->IsShared()) << i;
        }
        for (const int i : c.freed) squares[static_cast<std::size_t>(i)].reset();
        std::vector<const ArrayObject*> drawn;
        std::vector<std::vector<int>> shown;
        for (const int i : c.drawn) {
            drawn.push_back(squares[static_cast<std::size_t>(i)].get());
            shown.push_back(cells[static_cast<std::size_t>(i)]);
        }
        EXPECT_TRUE(ShowsExactly(DrawTogether(drawn), shown));
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
    }
}

// The driver runs out of memory while the array grows: the meshes uploaded before draw on from the very
// buffers, bindings and bytes they had, nothing made for the growth is left behind, the meshes placed
// since draw nothing, and the next placement grows the array after all.
TEST_F(SharedArrayTest, ArrayThatCannotGrowStaysAsItWasUntilALaterPlacementGrowsIt) {
    struct Case {
        const char* what;
        int failing;
    };
    // 130 squares outgrow both the first 256 vertices and the first 768 indices of the 10 uploaded
    // first: the growth makes a buffer for each attribute in turn, then one for the indices.
    const Case cases[] = {
        {"the first attribute's buffer refused", 1},
        {"the second attribute's buffer refused", 2},
        {"the index buffer refused", 3},
    };
    const std::vector<float> shades(4, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_->messages.clear();
        std::vector<std::shared_ptr<ArrayObject>> squares;
        std::vector<std::vector<int>> cells;
        const auto place = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const int x = 3 * (i % 20), y = 3 * (i / 20);
                const std::vector<glm::vec2> corners = Square(x, y, x + 2, y + 2);
                cells.push_back({x, y, x + 2, y + 2});
                squares.push_back(ArrayObject::CreateShared({{0, 2, corners.data()}, {1, 1, shades.data()}}, 4,
                                                            QUAD_INDICES.data(),
                                                            static_cast<std::uint32_t>(QUAD_INDICES.size()),
                                                            DrawMode::Triangles));
                ASSERT_TRUE(squares.back() && squares.back()->IsShared()) << i;
            }
        };
        place(0, 10);
        ASSERT_TRUE(ShowsExactly(Draw(Arrays(squares)), cells));
        const std::vector<std::vector<int>> uploaded = cells;
        const ArrayState before = StateOf(*squares.front());
        std::vector<GLuint> made;
        {
            RefusedAllocation refused(c.failing);
            place(10, 130);
            // Moved while it waits to be uploaded: it shows moved once it is.
            const std::vector<glm::vec2> moved = Square(60, 60, 62, 62);
            squares.back()->SetBuffer(0, moved.data(), sizeof(glm::vec2));
            cells.back() = {60, 60, 62, 62};
            EXPECT_TRUE(ShowsExactly(Draw(Arrays(squares)), uploaded));
            EXPECT_TRUE(ShowsExactly(DrawTogether(Arrays(squares)), uploaded));
            made = refused.Made();
        }
        EXPECT_EQ(GetError(), "GL_OUT_OF_MEMORY");
        EXPECT_TRUE(Logged("qor::ArrayObject::Draw", {"could not grow", "not drawn"})) << LogText();
        const ArrayState after = StateOf(*squares.front());
        EXPECT_EQ(after.buffers, before.buffers);
        EXPECT_TRUE(after == before) << "sizes or bytes changed";
        for (const GLuint buffer : before.buffers) {
            EXPECT_TRUE(glIsBuffer(buffer)) << buffer;
        }
        EXPECT_FALSE(made.empty());
        for (const GLuint buffer : made) {
            EXPECT_FALSE(glIsBuffer(buffer)) << "buffer " << buffer << " made for the growth is left behind";
        }

        place(130, 131);
        EXPECT_TRUE(ShowsExactly(Draw(Arrays(squares)), cells));
        EXPECT_TRUE(ShowsExactly(DrawTogether(Arrays(squares)), cells));
        for (const GLuint buffer : before.buffers) {
            EXPECT_FALSE(glIsBuffer(buffer)) << "buffer " << buffer << " outgrown but not deleted";
        }
        EXPECT_EQ(GetError(), "");
    }
}

TEST_F(SharedArrayTest, ReplacingABufferChangesOnlyThatRange) {
    auto left = SharedSquare(Square(0, 0, 16, 16));
    auto right = SharedSquare(Square(32, 32, 48, 48));
    ASSERT_TRUE(left && right);
    const std::vector<glm::vec2> moved = Square(0, 40, 8, 48);
    right->Bind();
    right->SetBuffer(0, moved.data(), sizeof(glm::vec2));
    right->Unbind();
    EXPECT_TRUE(ShowsExactly(Draw({left.get(), right.get()}), {{0, 0, 16, 16}, {0, 40, 8, 48}}));

    // Its neighbours' vertices follow right after it: a range keeps its size.
    log_->messages.clear();
    struct Longer {
        float x, y, z;
    };
    const std::vector<Longer> wider(4, Longer{0, 0, 0});
    right->SetBuffer(0, wider.data(), sizeof(Longer));
    EXPECT_TRUE(Logged("qor::ArrayObject::SetBuffer", {"keeps its size"})) << LogText();
    EXPECT_TRUE(ShowsExactly(Draw({left.get(), right.get()}), {{0, 0, 16, 16}, {0, 40, 8, 48}}));
    // Its attribute reads all of its vertices.
    log_->messages.clear();
    const std::vector<float> narrower(4, 0.0f);
    right->SetBuffer(0, narrower.data(), sizeof(float));
    EXPECT_TRUE(Logged("qor::ArrayObject::SetBuffer", {"Attribute 0 reads 32 bytes", "too few"})) << LogText();
    EXPECT_TRUE(ShowsExactly(Draw({left.get(), right.get()}), {{0, 0, 16, 16}, {0, 40, 8, 48}}));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(SharedArrayTest, RangesTakeNoNewBuffersBindingsOrIndices) {
    const std::vector<glm::vec2> corners = Square(0, 0, 8, 8);
    auto range = SharedSquare(corners);
    ASSERT_TRUE(range);
    struct Case {
        const char* what;
        std::function<void()> request;
        const char* caller;
    };
    const Case cases[] = {
        {"a new attribute buffer", [&] { range->AddBufferBinding2f(1, corners.data()); },
         "qor::ArrayObject::AddBufferBinding2f"},
        {"a new plain buffer", [&] { range->AddBuffer(corners.data(), 8, GL_STATIC_DRAW); }, "qor::ArrayObject::AddBuffer"},
        {"a new binding", [&] { range->SetBinding(Attrib{GL_FLOAT, 2}, 1, 0); }, "qor::ArrayObject::SetBinding"},
        {"new indices", [&] { range->AddElementBuffer(QUAD_INDICES.data(), 3); }, "qor::ArrayObject::AddElementBuffer"},
    };
    for (const Case& c : cases) {
        log_->messages.clear();
        c.request();
        EXPECT_TRUE(Logged(c.caller, {"shared vertex array"})) << c.what << "\n" << LogText();
    }
    EXPECT_TRUE(range->ExistsBinding(0));
    EXPECT_FALSE(range->ExistsBinding(1));
    EXPECT_TRUE(range->IsBufferValid(0));
    EXPECT_FALSE(range->IsBufferValid(1));
    EXPECT_TRUE(ShowsExactly(Draw({range.get()}), {{0, 0, 8, 8}})) << "the range draws as before";
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(SharedArrayTest, MeshesThatCannotBeSharedAreLeftToArraysOfTheirOwn) {
    const std::vector<glm::vec2> corners = Square(0, 0, 8, 8);
    const std::vector<glm::vec2> many(20000, glm::vec2(0.0f));
    const std::vector<std::uint32_t> outside = {0, 1, 4};
    struct Case {
        const char* what;
        std::vector<SharedAttribute> attributes;
        std::uint32_t vertices;
        const std::uint32_t* indices;
        std::uint32_t indexCount;
    };
    const Case cases[] = {
        {"no vertices", {{0, 2, corners.data()}}, 0, nullptr, 0},
        {"more vertices than a shared array takes", {{0, 2, many.data()}}, 20000, nullptr, 0},
        {"no attributes", {}, 4, nullptr, 0},
        {"five floats", {{0, 5, corners.data()}}, 4, nullptr, 0},
        {"no data", {{0, 2, nullptr}}, 4, nullptr, 0},
        {"an attribute twice", {{0, 2, corners.data()}, {0, 2, corners.data()}}, 4, nullptr, 0},
        {"an attribute beyond the driver's", {{100000, 2, corners.data()}}, 4, nullptr, 0},
        {"an index naming no vertex", {{0, 2, corners.data()}}, 4, outside.data(), 3},
        {"indices missing", {{0, 2, corners.data()}}, 4, nullptr, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArrayObject::CreateShared(c.attributes, c.vertices, c.indices, c.indexCount, DrawMode::Triangles),
                  nullptr)
            << c.what;
    }
    // A mesh without indices draws its vertices from its own first one.
    auto points = ArrayObject::CreateShared({{0, 2, corners.data()}}, 4, nullptr, 0, DrawMode::Points);
    ASSERT_TRUE(points);
    EXPECT_TRUE(points->IsShared());
    EXPECT_EQ(points->GetDrawMode(), DrawMode::Points);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace qor::testing
