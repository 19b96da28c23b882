/*
 * Runs UniformBuffer against a live OpenGL context and judges it by what the driver holds
 * afterwards. The tests write recognisable records or matrices, read the bytes back with ReadBack
 * and compare them with freshly built copies, next to the capacity, the object name, the log and
 * the GL error flag. Some make the allocation fail or take the context away, to pin down the state
 * that a failure leaves. glGetError clears what it returns, so the order of those checks matters.
 */
#include <array>
#include <cstring>
#include <vector>

#include <glm/mat4x4.hpp>

#include "GlTestSupport.h"
#include "RefusedAllocation.h"
#include "QOR/UniformBuffer.h"

using namespace gl;

namespace qor::testing {
namespace {

// A 28-byte record like the renderers' material.
struct Record28 {
    std::array<float, 7> values;
};
static_assert(sizeof(Record28) == 28);

// Fills the record with seven consecutive floats, so base 10 gives 10 to 16. Callers that fill
// several elements space the bases by ten, which makes a record in the wrong place recognisable.
Record28 MakeRecord(float base) {
    Record28 record{};
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        record.values[i] = base + static_cast<float>(i);
    }
    return record;
}

// Copies the first count elements out of the driver's storage. The range must lie within that
// storage, or GL raises an error and fills in nothing. The generic binding is left at 0, whatever
// was bound before.
template <typename T>
std::vector<T> ReadBack(unsigned int buffer, std::size_t count) {
    std::vector<T> values(count);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(T)), values.data());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return values;
}

// A byte comparison is exact here because seven 4-byte floats fill the 28 bytes without padding;
// with padding, equal records could compare as different.
bool SameBytes(const Record28& a, const Record28& b) {
    return std::memcmp(&a, &b, sizeof(Record28)) == 0;
}

GLint BoundUniformBuffer() {
    // Starts at -1 so that a query that writes nothing cannot pass for 0, the value for no bound
    // buffer.
    GLint bound = -1;
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &bound);
    return bound;
}

using UniformBufferTest = GlTest;

TEST_F(UniformBufferTest, OneElementBufferTakesIndexZeroAndRefusesIndexOne) {
    UniformBuffer<Record28> buffer;
    ASSERT_NE(buffer.GetBufferId(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    buffer.Resize(1);
    EXPECT_EQ(buffer.GetCapacity(), 1u);

    buffer.SetData(MakeRecord(1.0f), 0);
    // Capacity 1 leaves 0 as the only valid index. This write must be turned down before it
    // reaches GL: the first record stays intact, one entry is logged and no GL error is raised.
    buffer.SetData(MakeRecord(50.0f), 1);

    EXPECT_TRUE(SameBytes(ReadBack<Record28>(buffer.GetBufferId(), 1)[0], MakeRecord(1.0f)));
    EXPECT_TRUE(Logged("qor::UniformBuffer::SetData",
                       {"Can not set data to uniform buffer at position 1. Out of current memory block range."}))
        << LogText();
    EXPECT_EQ(log_->messages.size(), 1u);
    EXPECT_EQ(BoundUniformBuffer(), 0);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(UniformBufferTest, VectorWriteMustFitFromItsOffset) {
    UniformBuffer<glm::mat4> buffer;
    buffer.Resize(16);
    std::vector<glm::mat4> matrices(16);
    for (std::size_t i = 0; i < matrices.size(); ++i) {
        matrices[i] = glm::mat4(static_cast<float>(i));
    }
    buffer.SetData(matrices, 0);
    // Sixteen matrices from index 1 would need seventeen elements. The whole write is dropped, not
    // cut to the fifteen that fit, as the read-back equals the first upload.
    buffer.SetData(std::vector<glm::mat4>(16, glm::mat4(-1.0f)), 1);

    EXPECT_EQ(ReadBack<glm::mat4>(buffer.GetBufferId(), 16), matrices);
    EXPECT_TRUE(Logged("qor::UniformBuffer::SetData", {"at position 1. Out of current memory block range."}))
        << LogText();

    // 14 + 2 = 16 reaches exactly the end, so this is accepted; element 13 just before it must
    // stay untouched.
    buffer.SetData(std::vector<glm::mat4>(2, glm::mat4(7.0f)), 14);
    const auto written = ReadBack<glm::mat4>(buffer.GetBufferId(), 16);
    EXPECT_EQ(written[13], matrices[13]);
    EXPECT_EQ(written[14], glm::mat4(7.0f));
    EXPECT_EQ(written[15], glm::mat4(7.0f));
}

TEST_F(UniformBufferTest, ResizeKeepsTheLeadingElementsInANewBuffer) {
    struct Case {
        std::uint32_t newCount;
    };
    for (const Case& c : {Case{6}, Case{2}}) {
        UniformBuffer<Record28> buffer;
        buffer.Resize(4);
        for (unsigned int i = 0; i < 4; ++i) {
            buffer.SetData(MakeRecord(10.0f * static_cast<float>(i)), i);
        }
        const unsigned int oldName = buffer.GetBufferId();

        buffer.Resize(c.newCount);

        // GL may hand out a freed name again, so a different name depends on the new buffer being
        // made while the old one still exists.
        EXPECT_NE(buffer.GetBufferId(), oldName);
        EXPECT_EQ(buffer.GetCapacity(), c.newCount);
        GLint64 size = 0;
        glBindBuffer(GL_UNIFORM_BUFFER, buffer.GetBufferId());
        glGetBufferParameteri64v(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        EXPECT_EQ(size, static_cast<GLint64>(c.newCount * sizeof(Record28)));
        // The growth keeps min(4, 6) = 4 elements and the shrink min(4, 2) = 2. The two elements a
        // growth adds were never written, so they are not compared.
        const auto kept = ReadBack<Record28>(buffer.GetBufferId(), std::min<std::uint32_t>(4, c.newCount));
        for (unsigned int i = 0; i < kept.size(); ++i) {
            EXPECT_TRUE(SameBytes(kept[i], MakeRecord(10.0f * static_cast<float>(i)))) << "element " << i;
        }
        EXPECT_FALSE(glIsBuffer(oldName)) << "the old buffer object is deleted";
        EXPECT_EQ(BoundUniformBuffer(), 0);
    }
}

TEST_F(UniformBufferTest, StorageTheDriverRefusesLeavesTheBufferAsItWas) {
    enum class Call { Grow, Shrink, FirstResize, Reset };
    struct Case {
        const char* what;
        Call call;
        std::uint32_t capacityAfter;
        unsigned int elementsKept;  // of the four written before, still readable in place
        // A growth or shrink allocates in a new buffer; a first resize and a reset allocate in their own.
        bool makesABuffer;
    };
    const Case cases[] = {
        {"a growth keeps the old buffer, capacity and elements", Call::Grow, 4, 4, true},
        {"so does a shrink", Call::Shrink, 4, 4, true},
        {"a first resize leaves no elements", Call::FirstResize, 0, 0, false},
        {"a reset has given up the old storage and holds no elements", Call::Reset, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UniformBuffer<Record28> buffer;
        if (c.call != Call::FirstResize) {
            buffer.Resize(4);
            for (unsigned int i = 0; i < 4; ++i) {
                buffer.SetData(MakeRecord(10.0f * static_cast<float>(i)), i);
            }
        }
        // Taken before the refused call: in all four cases the object must survive under this
        // name, even where its storage is gone.
        const unsigned int name = buffer.GetBufferId();
        {
            RefusedAllocation refused(1);
            switch (c.call) {
            case Call::Grow: buffer.Resize(9); break;
            case Call::Shrink: buffer.Resize(2); break;
            case Call::FirstResize: buffer.Resize(3); break;
            case Call::Reset: buffer.Reset({MakeRecord(1.0f), MakeRecord(2.0f)}); break;
            }
            EXPECT_EQ(refused.Made().empty(), !c.makesABuffer) << "buffers made: " << refused.Made().size();
            for (const GLuint made : refused.Made()) {
                EXPECT_FALSE(glIsBuffer(made)) << "a buffer made for the failed allocation is deleted";
            }
        }
        // The buffer leaves the driver's error for the caller to read. The first call takes it,
        // and the second shows that just one was pending.
        EXPECT_EQ(glGetError(), GL_OUT_OF_MEMORY);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
        EXPECT_TRUE(Logged(c.call == Call::Reset ? "qor::UniformBuffer::Reset" : "qor::UniformBuffer::Resize",
                           {"Could not allocate"}));
        EXPECT_EQ(buffer.GetBufferId(), name);
        EXPECT_TRUE(glIsBuffer(name));
        EXPECT_EQ(buffer.GetCapacity(), c.capacityAfter);
        const auto kept = ReadBack<Record28>(name, c.elementsKept);
        for (unsigned int i = 0; i < kept.size(); ++i) {
            EXPECT_TRUE(SameBytes(kept[i], MakeRecord(10.0f * static_cast<float>(i)))) << "element " << i;
        }
        EXPECT_EQ(BoundUniformBuffer(), 0);

        // Once the driver has memory again the buffer grows as ever.
        buffer.Resize(6);
        EXPECT_EQ(buffer.GetCapacity(), 6u);
        // Index 5 is the last of six, at byte 5 * 28 = 140, so the write lands only if the storage
        // really grew.
        buffer.SetData(MakeRecord(5.0f), 5);
        EXPECT_TRUE(SameBytes(ReadBack<Record28>(buffer.GetBufferId(), 6)[5], MakeRecord(5.0f)));
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
    }
}

TEST_F(UniformBufferTest, ResizeToTheSameCapacityKeepsTheBuffer) {
    UniformBuffer<Record28> buffer;
    buffer.Resize(3);
    const unsigned int name = buffer.GetBufferId();
    buffer.Resize(3);
    EXPECT_EQ(buffer.GetBufferId(), name);
    EXPECT_EQ(buffer.GetCapacity(), 3u);
}

TEST_F(UniformBufferTest, ResetReallocatesToTheValuesAndAnEmptyResetLeavesNoElements) {
    UniformBuffer<glm::mat4> buffer;
    buffer.Resize(16);
    const std::vector<glm::mat4> three = {glm::mat4(1.0f), glm::mat4(2.0f), glm::mat4(3.0f)};
    buffer.Reset(three);
    EXPECT_EQ(buffer.GetCapacity(), 3u);
    EXPECT_EQ(ReadBack<glm::mat4>(buffer.GetBufferId(), 3), three);

    const unsigned int name = buffer.GetBufferId();
    // An empty reset drops the elements but not the object: the name stays while the capacity
    // falls to 0, so that even index 0 is out of range afterwards.
    buffer.Reset({});
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    EXPECT_EQ(buffer.GetBufferId(), name);
    buffer.SetData(glm::mat4(1.0f), 0);
    EXPECT_TRUE(Logged("qor::UniformBuffer::SetData", {"position 0"})) << LogText();
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(UniformBufferTest, BindAttachesTheBufferToItsBindingPoint) {
    UniformBuffer<glm::mat4> buffer;
    buffer.Resize(1);
    buffer.Bind(3);
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &bound);
    EXPECT_EQ(static_cast<unsigned int>(bound), buffer.GetBufferId());
    // glBindBufferBase sets both the indexed and the generic binding, so this clears both before
    // the buffer is destroyed.
    glBindBufferBase(GL_UNIFORM_BUFFER, 3, 0);
}

TEST_F(UniformBufferTest, WithoutContextTheBufferIsReportedAndStaysInert) {
    SharedWindow().UnsetContextConditional();
    {
        // Constructed, used and destroyed without a context, as the block ends before SharedWindow
        // is called again. Of all these steps only the constructor may log, which the count of one
        // message below enforces.
        UniformBuffer<Record28> buffer;
        EXPECT_EQ(buffer.GetBufferId(), 0u);
        buffer.Resize(4);
        buffer.SetData(MakeRecord(0.0f), 0);
        buffer.Reset({MakeRecord(0.0f)});
        buffer.Bind(0);
        EXPECT_EQ(buffer.GetCapacity(), 0u);
    }
    SharedWindow();
    ASSERT_EQ(log_->messages.size(), 1u) << LogText();
    EXPECT_EQ(log_->messages[0].type, ulog::Type::Critical);
    EXPECT_TRUE(Logged("qor::UniformBuffer::ctor", {"Uniform buffer generation have crashed. Does OpenGL context exist?"}));
}

}  // namespace
}  // namespace qor::testing
