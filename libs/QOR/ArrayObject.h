#pragma once
// A vertex array of a fixed vertex count with its buffers: one per attribute or unbound, plus indices.
// Renderers, the primitive database and the framework's separator lines upload and draw through it.

#include <cstdint>
#include <memory>
#include <vector>

#include "QOR/GlEnum.h"
#include "qor_export.h"

namespace qor {

namespace internal {
class SharedVertexArray;
}  // namespace internal

// OpenGL's primitive values.
enum class DrawMode : unsigned int {
    Points = 0,
    Lines = 1,
    LineStrip = 3,
    Triangles = 4,
    TriangleStrip = 5,
};

// The layout of one attribute in a buffer: component type (GL_FLOAT, GL_UNSIGNED_BYTE, GL_INT, ...),
// components per vertex (1 to 4), the byte stride (0: tightly packed) and the byte offset of the first
// element. Float types reach the shader as floats; integer types bind as integer attributes (int,
// ivec, uvec in GLSL), unnormalised.
struct QOR_EXPORT Attrib {
    GlEnum type;
    int count;
    std::uint32_t stride = 0;
    std::uint32_t offset = 0;
};

// One attribute of a mesh placed in a shared vertex array: `floats` floats per vertex (1 to 4) from
// `data`, which holds one element per vertex.
struct QOR_EXPORT SharedAttribute {
    unsigned int attribute;
    int floats;
    const void* data;
};

class QOR_EXPORT ArrayObject {
public:
    // The index that no buffer has.
    static constexpr std::uint32_t INVALID_BUFFER = 4294967295u;

    // Every buffer holds vertexCount elements. Needs a current context.
    explicit ArrayObject(std::uint32_t vertexCount);
    static std::shared_ptr<ArrayObject> Create(std::uint32_t vertexCount);
    // A small mesh placed in the vertex array that the current context's small meshes with the same
    // attributes share, one buffer per attribute: a driver spends a vertex array and its buffers on
    // every array, which a file of thousands of small parts would multiply. Its buffer indices follow
    // the attributes' order. It binds, draws and replaces a buffer's content (SetBuffer, same size)
    // like an array of its own, but takes no new buffers, bindings or indices (refused, logged).
    // Null when the mesh cannot be shared (no current context, no vertices, more than 16384 vertices
    // or 49152 indices, attributes outside 1 to 4 floats or repeated, missing data, an index naming no
    // vertex): an array of its own then takes it and reports what is wrong. A mesh placed while the driver
    // cannot grow the shared buffers draws nothing (logged) until a later placement finds room; the meshes
    // placed before it draw on.
    static std::shared_ptr<ArrayObject> CreateShared(const std::vector<SharedAttribute>& attributes,
                                                     std::uint32_t vertexCount, const std::uint32_t* indices,
                                                     std::uint32_t indexCount, DrawMode mode);
    ~ArrayObject();
    ArrayObject(const ArrayObject&) = delete;
    ArrayObject& operator=(const ArrayObject&) = delete;

    // Bracket changes and draws for readability; every operation also binds the array itself.
    void Bind() const;
    void Unbind() const;

    // Copy vertexCount elements of 1 to 4 floats from data into a new buffer read by the attribute
    // location; they return the buffer's index (INVALID_BUFFER, logged, without data).
    std::uint32_t AddBufferBinding1f(unsigned int attribute, const void* data);
    std::uint32_t AddBufferBinding2f(unsigned int attribute, const void* data);
    std::uint32_t AddBufferBinding3f(unsigned int attribute, const void* data);
    std::uint32_t AddBufferBinding4f(unsigned int attribute, const void* data);
    // Copies vertexCount elements of elementSize bytes into a new buffer not yet read by any attribute;
    // usage is GL_STATIC_DRAW, GL_DYNAMIC_DRAW or the like.
    std::uint32_t AddBuffer(const void* data, std::uint32_t elementSize, GlEnum usage);
    // The attribute reads buffer `index` with the layout. An index naming no buffer is logged and the
    // attribute is switched off (the shader then reads its constant default).
    void SetBinding(const Attrib& layout, unsigned int attribute, std::uint64_t index);
    // Replaces the whole content of buffer `index` with vertexCount elements of elementSize bytes.
    void SetBuffer(std::uint64_t index, const void* data, std::uint32_t elementSize);
    // Indices into the vertices; afterwards Draw and DrawInstanced draw indexed. Indices that name no
    // vertex are refused (logged) and the array stays as it was.
    void AddElementBuffer(const std::uint32_t* indices, std::uint32_t count);

    void SetDrawMode(DrawMode mode);
    DrawMode GetDrawMode() const { return mode_; }
    // With the array's draw mode; indexed when an element buffer was added.
    void Draw() const;
    void DrawInstanced(std::uint32_t instances) const;
    // Ignore any element buffer. The count is limited to the vertex count.
    void DrawVertices(DrawMode mode) const;
    void DrawVertices(std::uint32_t count, DrawMode mode) const;
    void DrawVerticesInstanced(std::uint32_t instances, DrawMode mode) const;

    std::uint32_t GetVertexCount() const;
    bool IsBufferValid(std::uint64_t index) const;
    bool ExistsBinding(unsigned int attribute) const;
    // Whether the array is a range of a shared vertex array.
    bool IsShared() const;
    // Whether both are ranges of one shared vertex array, with one draw mode, both indexed or both not:
    // then DrawRanges draws them in one call.
    bool DrawsAlongWith(const ArrayObject& other) const;
    // Draws the arrays in order, as their Draw would, in one call when every one DrawsAlongWith the first;
    // neighbours in the list whose ranges follow each other in the shared array go as one range.
    static void DrawRanges(const std::vector<const ArrayObject*>& arrays);

private:
    // A range of a shared array, filled in by CreateShared.
    ArrayObject() = default;
    unsigned int VertexArrayId() const;
    // Logs and answers true for a range of a shared array, which takes nothing new.
    bool RefusesChange(const char* caller) const;
    std::uint32_t AddBufferBinding(unsigned int attribute, const void* data, int floats, const char* caller);
    std::uint32_t NewBuffer(const void* data, std::uint64_t bytes, unsigned int usage);
    bool CheckAttribute(unsigned int attribute, const char* caller) const;
    void DrawRange(DrawMode mode, std::uint32_t count, std::uint32_t instances, bool indexed) const;

    struct Buffer {
        unsigned int id;
        std::uint64_t bytes;
    };
    // Which buffer an attribute reads and how many bytes of it the reads reach.
    struct Binding {
        unsigned int attribute;
        std::uint64_t buffer;
        std::uint64_t bytesRead;
    };
    // What only an array of its own keeps: a range's buffers and bindings follow from the shared array's
    // attributes and its vertex count, so thousands of small parts keep none of this.
    struct OwnArray {
        std::uint64_t context = 0;  // the id of the context the array was made in
        std::uint64_t shareGroup = 0;  // that context's share group, which holds the buffers
        std::vector<Buffer> buffers;
        std::vector<Binding> bindings;
        unsigned int elementBuffer = 0;
    };
    void Attach(unsigned int attribute, std::uint64_t buffer, std::uint64_t bytesRead);
    void Detach(unsigned int attribute);

    std::uint32_t vertexCount_ = 0;
    unsigned int array_ = 0;
    std::uint32_t elementCount_ = 0;
    DrawMode mode_ = DrawMode::Triangles;
    std::uint32_t firstVertex_ = 0;
    std::uint32_t firstIndex_ = 0;
    bool indexed_ = false;
    // Set exactly when shared_ is not: a range of a shared array has none.
    std::unique_ptr<OwnArray> own_;
    // A range of a shared array: its buffers are the shared array's, in the same order.
    std::shared_ptr<internal::SharedVertexArray> shared_;
};

}  // namespace qor
