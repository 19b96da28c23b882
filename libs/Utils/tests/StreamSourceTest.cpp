#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "Utils/StreamSource.h"

namespace {

// A stream is named only while a scope names it, and an inner name gives way to the outer one again.
TEST(StreamSourceTest, NamesLastAsLongAsTheirScope) {
    std::istringstream stream("bytes");
    EXPECT_EQ(utils::StreamSource(stream), "");
    EXPECT_EQ(utils::InStreamSource(stream), "");
    const std::string outer = "/state/MeshState0.bin";
    {
        const utils::ScopedStreamSource outerScope(stream, outer);
        EXPECT_EQ(utils::StreamSource(stream), outer);
        {
            const std::string inner = "viewareas.bin";
            const utils::ScopedStreamSource innerScope(stream, inner);
            EXPECT_EQ(utils::InStreamSource(stream), " in 'viewareas.bin'");
        }
        EXPECT_EQ(utils::InStreamSource(stream), " in '/state/MeshState0.bin'");
    }
    EXPECT_EQ(utils::StreamSource(stream), "");
    // Another stream never sees the name.
    std::istringstream other("bytes");
    const utils::ScopedStreamSource scope(stream, outer);
    EXPECT_EQ(utils::StreamSource(other), "");
}

// The scope keeps its own copy of the name: a temporary, or a string changed or freed while the scope
// lives, leaves the name as it was given.
TEST(StreamSourceTest, KeepsTheNameAfterTheGivenStringChangesOrEnds) {
    std::istringstream stream("bytes");
    const std::string path = "/intermediate/state/a-name-longer-than-any-small-string-buffer.bin";
    auto given = std::make_unique<std::string>(path);
    const utils::ScopedStreamSource scope(stream, *given);
    given->assign(path.size(), 'x');
    given.reset();
    EXPECT_EQ(utils::StreamSource(stream), path);
    {
        const utils::ScopedStreamSource temporary(stream, std::string("/tmp/") + "viewareas.bin");
        EXPECT_EQ(utils::InStreamSource(stream), " in '/tmp/viewareas.bin'");
    }
    EXPECT_EQ(utils::StreamSource(stream), path);
}

}  // namespace
