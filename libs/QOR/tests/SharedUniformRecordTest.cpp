/*
 * Checks holders of a small uniform record that place equal bytes in one shared slot of a common
 * buffer. The tests set holders to known values, then compare buffer names and offsets to see who
 * shares with whom, and read the bytes back from the driver to see that nothing else was
 * overwritten. Slots outlive a single holder and are reused after the last one leaves, so the
 * order of the Set and Release calls decides which offsets are expected.
 */
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "QOR/SharedUniformRecord.h"

using namespace gl;

namespace qor::testing {
namespace {

// A 28-byte record read through a 32-byte block, like the renderers' material.
struct Record28 {
    std::array<float, 7> values;
};
// Seven floats make 28 bytes; std140 rounds a block's size up to a multiple of 16, hence 32.
constexpr std::size_t BLOCK_BYTES = 32;
using Record = SharedUniformRecord<Record28>;

// Counts up from base: 1.0f gives 1 to 7 and 10.0f gives 10 to 16, so different bases used here
// give different bytes.
Record28 MakeRecord(float base) {
    Record28 record{};
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        record.values[i] = base + static_cast<float>(i);
    }
    return record;
}

// The record's bytes as the buffer holds them.
bool Holds(const Record& record, const Record28& expected) {
    // Starts as zeros, so a read the driver refuses compares unequal: no record made here is all
    // zeros.
    Record28 stored{};
    glBindBuffer(GL_COPY_READ_BUFFER, record.GetBufferId());
    glGetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(record.GetOffset()), sizeof(Record28), &stored);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return std::memcmp(&stored, &expected, sizeof(Record28)) == 0;
}

GLint Alignment() {
    GLint alignment = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    return alignment;
}

using SharedUniformRecordTest = GlTest;

TEST_F(SharedUniformRecordTest, EqualBytesShareOneRecordAndOthersLieAtTheOffsetAlignment) {
    Record first(BLOCK_BYTES), second(BLOCK_BYTES), other(BLOCK_BYTES);
    EXPECT_EQ(first.GetBufferId(), 0u) << "no record before the first Set";
    first.Set(MakeRecord(1.0f));
    second.Set(MakeRecord(1.0f));
    other.Set(MakeRecord(10.0f));

    ASSERT_NE(first.GetBufferId(), 0u);
    EXPECT_EQ(second.GetBufferId(), first.GetBufferId());
    EXPECT_EQ(second.GetOffset(), first.GetOffset());
    EXPECT_EQ(other.GetBufferId(), first.GetBufferId());
    EXPECT_NE(other.GetOffset(), first.GetOffset());
    // glBindBufferRange refuses a uniform offset that is not a multiple of this value; with an
    // alignment of 256, neighbouring 32-byte blocks cannot lie 32 bytes apart.
    EXPECT_EQ(other.GetOffset() % static_cast<std::uint64_t>(Alignment()), 0u);
    EXPECT_TRUE(Holds(first, MakeRecord(1.0f)));
    EXPECT_TRUE(Holds(other, MakeRecord(10.0f)));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// A holder that changes moves to another record; the record it left keeps its bytes for the others and
// its slot is taken again once no one holds it.
TEST_F(SharedUniformRecordTest, AChangedHolderMovesAndLeavesTheSharedBytesAlone) {
    Record first(BLOCK_BYTES), second(BLOCK_BYTES), third(BLOCK_BYTES);
    first.Set(MakeRecord(1.0f));
    second.Set(MakeRecord(1.0f));
    const std::uint64_t sharedOffset = first.GetOffset();

    first.Set(MakeRecord(20.0f));
    EXPECT_NE(first.GetOffset(), sharedOffset);
    EXPECT_EQ(second.GetOffset(), sharedOffset);
    EXPECT_TRUE(Holds(first, MakeRecord(20.0f)));
    EXPECT_TRUE(Holds(second, MakeRecord(1.0f)));

    // The last holder of the first slot leaves it here and joins the equal record, which frees
    // that slot for the third holder.
    second.Set(MakeRecord(20.0f));
    EXPECT_EQ(second.GetOffset(), first.GetOffset());
    third.Set(MakeRecord(30.0f));
    EXPECT_EQ(third.GetOffset(), sharedOffset) << "the slot no one holds any more";
    EXPECT_TRUE(Holds(third, MakeRecord(30.0f)));
    EXPECT_TRUE(Holds(first, MakeRecord(20.0f)));

    first.Release();
    EXPECT_EQ(first.GetBufferId(), 0u);
    EXPECT_TRUE(Holds(second, MakeRecord(20.0f)));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(SharedUniformRecordTest, RecordsKeepTheirBytesWhileTheBufferGrows) {
    std::vector<std::unique_ptr<Record>> records;
    for (int i = 0; i < 300; ++i) {
        records.push_back(std::make_unique<Record>(BLOCK_BYTES));
        records.back()->Set(MakeRecord(100.0f * static_cast<float>(i)));
    }
    // Compared only after all 300 distinct records are placed, so a holder still naming an
    // outgrown buffer, or bytes lost in a move, would show.
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i]->GetBufferId(), records.back()->GetBufferId()) << i;
        EXPECT_TRUE(Holds(*records[i], MakeRecord(100.0f * static_cast<float>(i)))) << i;
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(SharedUniformRecordTest, BindAttachesTheBlockRangeOfTheRecordAndLeavesTheCopyBindingsAlone) {
    // The filler occupies a slot of its own, so the record need not lie at offset 0, where a bind
    // that ignored the offset would go unnoticed.
    Record filler(BLOCK_BYTES), record(BLOCK_BYTES);
    filler.Set(MakeRecord(1.0f));
    record.Set(MakeRecord(2.0f));
    record.Bind(4);

    // The -1 values keep a failed query from passing as the expected 0.
    GLint buffer = 0, start = -1, size = -1, copyRead = -1, copyWrite = -1;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 4, &buffer);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_START, 4, &start);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_SIZE, 4, &size);
    glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &copyRead);
    glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &copyWrite);
    EXPECT_EQ(static_cast<unsigned int>(buffer), record.GetBufferId());
    EXPECT_EQ(static_cast<std::uint64_t>(start), record.GetOffset());
    EXPECT_EQ(size, static_cast<GLint>(BLOCK_BYTES));
    EXPECT_EQ(copyRead, 0);
    EXPECT_EQ(copyWrite, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 4, 0);
}

// Contexts sharing their objects share the records; another context's holders get records of its own,
// and a holder set there moves to them.
TEST_F(SharedUniformRecordTest, RecordsServeTheShareGroupTheyWereMadeIn) {
    Record mine(BLOCK_BYTES), moving(BLOCK_BYTES);
    mine.Set(MakeRecord(1.0f));
    moving.Set(MakeRecord(1.0f));
    const unsigned int firstBuffer = mine.GetBufferId();
    {
        Window sharing(SmallHiddenWindow(), &SharedWindow());
        Record there(BLOCK_BYTES);
        there.Set(MakeRecord(1.0f));
        EXPECT_EQ(there.GetBufferId(), firstBuffer);
        EXPECT_EQ(there.GetOffset(), mine.GetOffset());
        SharedWindow();
    }
    {
        Window apart(SmallHiddenWindow());
        Record there(BLOCK_BYTES);
        there.Set(MakeRecord(1.0f));
        // The bytes are the ones it already holds, yet it must move: the old buffer belongs to
        // another share group.
        moving.Set(MakeRecord(1.0f));
        EXPECT_NE(there.GetBufferId(), 0u);
        // Compared with the neighbour here, not with firstBuffer, since unrelated contexts number
        // their buffers separately and may give the same name.
        EXPECT_EQ(moving.GetBufferId(), there.GetBufferId());
        EXPECT_TRUE(Holds(moving, MakeRecord(1.0f)));
        // Both let go before the switch back, while the context that owns their records is still
        // in use.
        there.Release();
        moving.Release();
        SharedWindow();
    }
    EXPECT_EQ(mine.GetBufferId(), firstBuffer);
    EXPECT_TRUE(Holds(mine, MakeRecord(1.0f)));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace qor::testing
