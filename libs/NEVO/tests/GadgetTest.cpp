// The gadget base without a window: the state file's name, frame and versions, when it is written,
// the initialisation guard, the event slots and the hub subscription.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "NEVO/Engine.h"
#include "NEVO/Gadget.h"
#include "NEVO/Resource.h"
#include "NEVO/internal/PendingSaves.h"
#include "NevoTestSupport.h"
#include "Recorders.h"
#include "Utils/StreamSource.h"

namespace nevo {
namespace {

constexpr std::uint32_t OWN_VERSION = 3;

// One level below the base: a version word and one field.
class CounterGadget : public Gadget {
public:
    using Gadget::Gadget;
    using Gadget::LoadState;

    std::int32_t counter = 7;
    // The name the stream carried while the state was read, which warnings about its values quote.
    std::string source;

protected:
    bool ReadFromStream(std::istream& stream) override {
        source = utils::StreamSource(stream);
        if (!Gadget::ReadFromStream(stream) || !ReadStateVersion(stream, OWN_VERSION)) {
            return false;
        }
        std::int32_t read = 0;
        if (!stream.read(reinterpret_cast<char*>(&read), sizeof(read))) {
            return false;
        }
        counter = read;
        return true;
    }
    void WriteToStream(std::ostream& stream) const override {
        Gadget::WriteToStream(stream);
        WriteStateVersion(stream, OWN_VERSION);
        stream.write(reinterpret_cast<const char*>(&counter), sizeof(counter));
    }
};

class CounterResource : public Resource {
public:
    explicit CounterResource(const std::string& name) : Resource(name, "CounterResource") {}
    std::shared_ptr<Gadget> CreateGadget() override { return std::make_shared<CounterGadget>(this); }
};

class GadgetTest : public ::testing::Test {
protected:
    // The engine first: it installs its own link, which the recording link then replaces.
    Engine& engine = Engine::CreateInstance();
    testing::RecordingEngineLink link;
    test::Recorders recorders;
    CounterResource resource{"scan/left"};

    // Gadgets without a view use the view id 0.
    std::string StateFile() const { return link.Path("CounterResourceState0.bin"); }

    std::string FileOf(std::uint32_t baseVersion, std::uint32_t ownVersion, std::int32_t counter) const {
        return testing::Bytes().Add(baseVersion).Add(ownVersion).Add(counter).str();
    }

    std::size_t GuardWarnings(const std::string& operation) const {
        const std::string text = resource.GetId().ToString() + " - Can not execute function \"" + operation +
                                 "\" before Gadget is initialized.\nDid you forget to call Initialize for super class "
                                 "at the start of your method?";
        std::size_t count = 0;
        for (const auto& line : recorders.log->messages) {
            count += (line.type == ulog::Type::Warning && line.message == text &&
                      line.caller == "nevo::Gadget::TestInitialization")
                         ? 1
                         : 0;
        }
        return count;
    }
};

TEST_F(GadgetTest, SaveStateFollowsLoadedInitialisedAndWritable) {
    struct Case {
        bool loaded;
        bool initialised;
        bool writable;
        bool result;
        bool written;
        bool warned;
        bool failureLogged = false;
    };
    const Case cases[] = {
        {false, false, true, false, false, false},  // never read its file: never overwrites it
        {false, true, true, false, false, false},
        {true, false, true, false, false, true},  // the guard speaks
        {true, true, true, true, true, false},
        {true, true, false, false, false, false, true},  // an unwritable file is reported once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.loaded << c.initialised << c.writable);
        std::filesystem::remove_all(StateFile());
        recorders.log->messages.clear();
        CounterGadget gadget(&resource);
        if (c.loaded) gadget.LoadState();
        if (c.initialised) gadget.Initialize();
        // A directory in the file's place cannot be opened for writing.
        if (!c.writable) std::filesystem::create_directory(StateFile());
        gadget.counter = 42;

        EXPECT_EQ(gadget.SaveState(), c.result);
        EXPECT_EQ(std::filesystem::is_regular_file(StateFile()), c.written);
        if (c.written) {
            EXPECT_EQ(test::ReadFileBytes(StateFile()), FileOf(0, OWN_VERSION, 42));
        }
        EXPECT_EQ(GuardWarnings("Gadget::SaveState"), c.warned ? 1u : 0u);
        EXPECT_EQ(recorders.log->messages.size(), c.warned || c.failureLogged ? 1u : 0u);
    }
}

TEST_F(GadgetTest, LoadStateTakesOnlyLevelsOfItsOwnVersion) {
    struct Case {
        const char* what;
        std::string bytes;
        std::int32_t counter;
    };
    const Case cases[] = {
        {"current file", FileOf(0, OWN_VERSION, 99), 99},
        {"first word other than 0 ignores the whole file", FileOf(1, OWN_VERSION, 99), 7},
        {"derived level of another version keeps the field", FileOf(0, OWN_VERSION + 1, 99), 7},
        {"file ends inside the field", FileOf(0, OWN_VERSION, 99).substr(0, 10), 7},
        {"empty file", "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(StateFile(), c.bytes);
        CounterGadget gadget(&resource);
        gadget.LoadState();
        EXPECT_EQ(gadget.counter, c.counter);
        EXPECT_EQ(gadget.source, StateFile());
        // The next save rewrites the current layout whatever was read.
        gadget.Initialize();
        ASSERT_TRUE(gadget.SaveState());
        EXPECT_EQ(test::ReadFileBytes(StateFile()), FileOf(0, OWN_VERSION, c.counter));
    }
}

TEST_F(GadgetTest, MissingFileKeepsDefaultsAndFirstChangeWritesAWholeFile) {
    CounterGadget gadget(&resource);
    gadget.LoadState();
    gadget.Initialize();
    EXPECT_EQ(gadget.counter, 7);
    EXPECT_FALSE(std::filesystem::exists(StateFile()));
    EXPECT_TRUE(recorders.log->messages.empty());

    gadget.counter = 8;
    engine.Notify(NotifierId::GuiValueChanged, resource.GetId());
    EXPECT_FALSE(std::filesystem::exists(StateFile())) << "written only once the change rests";
    internal::SaveAllPending();
    EXPECT_EQ(test::ReadFileBytes(StateFile()), FileOf(0, OWN_VERSION, 8));
}

TEST_F(GadgetTest, GuiValueChangedSavesEveryGadgetOfThatResourceOnly) {
    CounterResource other("scan/right");
    CounterGadget mine(&resource);
    CounterGadget theirs(&other);
    for (CounterGadget* gadget : {&mine, &theirs}) {
        gadget->LoadState();
        gadget->Initialize();
    }
    mine.counter = 1;
    theirs.counter = 2;
    // Same type in the same view: both write the one file, the last to save wins.
    engine.Notify(NotifierId::GuiValueChanged, other.GetId());
    internal::SaveAllPending();
    EXPECT_EQ(test::ReadFileBytes(StateFile()), FileOf(0, OWN_VERSION, 2));
    engine.Notify(NotifierId::GuiValueChanged, resource.GetId());
    internal::SaveAllPending();
    EXPECT_EQ(test::ReadFileBytes(StateFile()), FileOf(0, OWN_VERSION, 1));
    // Other notifications write nothing.
    std::filesystem::remove(StateFile());
    for (NotifierId id : {NotifierId::ResourceAdded, NotifierId::ResourceChanged, NotifierId::ResourceRemoved,
                          NotifierId::GadgetCreated}) {
        engine.Notify(id, resource.GetId());
    }
    internal::SaveAllPending();
    EXPECT_FALSE(std::filesystem::exists(StateFile()));
}

TEST_F(GadgetTest, GadgetLeavesTheHubWhenTerminatedOrDestroyed) {
    struct Case {
        const char* what;
        bool terminate;
    };
    for (const Case& c : {Case{"terminated", true}, Case{"destroyed without Terminate", false}}) {
        SCOPED_TRACE(c.what);
        {
            auto gadget = std::make_shared<CounterGadget>(&resource);
            gadget->LoadState();
            gadget->Initialize();
            if (c.terminate) {
                gadget->Terminate();
                engine.Notify(NotifierId::GuiValueChanged, resource.GetId());
                internal::SaveAllPending();
                EXPECT_FALSE(std::filesystem::exists(StateFile()));
            }
        }
        // A subscription left behind would reach a freed gadget here and write its file.
        engine.Notify(NotifierId::GuiValueChanged, resource.GetId());
        internal::SaveAllPending();
        EXPECT_FALSE(std::filesystem::exists(StateFile()));
    }
}

// A change still waiting to rest is written when the view lets the gadget go (Terminate), while the
// whole gadget writes it; a gadget destroyed without Terminate drops it rather than write what its base
// alone knows.
TEST_F(GadgetTest, PendingChangeIsWrittenAtTerminateAndDroppedAtDestruction) {
    struct Case {
        const char* what;
        bool terminate;
        bool written;
    };
    for (const Case& c : {Case{"terminated", true, true}, Case{"destroyed without Terminate", false, false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(StateFile());
        {
            auto gadget = std::make_unique<CounterGadget>(&resource);
            gadget->LoadState();
            gadget->Initialize();
            gadget->counter = 5;
            engine.Notify(NotifierId::GuiValueChanged, resource.GetId());
            ASSERT_TRUE(internal::IsSavePending(gadget.get()));
            if (c.terminate) {
                gadget->Terminate();
            }
        }
        EXPECT_EQ(std::filesystem::exists(StateFile()), c.written);
        if (c.written) {
            EXPECT_EQ(test::ReadFileBytes(StateFile()), FileOf(0, OWN_VERSION, 5));
        }
        // Nothing is left to reach the freed gadget.
        internal::SaveAllPending();
        EXPECT_EQ(std::filesystem::exists(StateFile()), c.written);
    }
}

TEST_F(GadgetTest, CopyMakesNoSubscriptionOfItsOwn) {
    auto original = std::make_unique<CounterGadget>(&resource);
    original->LoadState();
    original->Initialize();
    const CounterGadget copy(*original);
    EXPECT_TRUE(copy.IsInitialized());
    EXPECT_EQ(copy.GetResourceId(), resource.GetId());
    original.reset();
    engine.Notify(NotifierId::GuiValueChanged, resource.GetId());
    internal::SaveAllPending();
    EXPECT_FALSE(std::filesystem::exists(StateFile()));
}

TEST_F(GadgetTest, GuardedOperationsBeforeInitializeWarnAndDoNothing) {
    CounterGadget gadget(&resource);
    EXPECT_EQ(gadget.AddRenderer(nullptr, nullptr, 0), -1);
    EXPECT_EQ(GuardWarnings("Gadget::AddRenderer"), 1u);
    gadget.RemoveRenderer(-1);
    EXPECT_EQ(GuardWarnings("Gadget::RemoveRenderer"), 1u);
    EXPECT_EQ(gadget.GetCamera(), nullptr);
    glm::vec3 target(1.0f), eye(2.0f);
    EXPECT_FALSE(gadget.FocusCamera(target, eye));
    EXPECT_EQ(target, glm::vec3(1.0f));
    EXPECT_EQ(eye, glm::vec3(2.0f));
}

TEST_F(GadgetTest, BaseEventSlotsNeverConsume) {
    CounterGadget gadget(&resource);
    gadget.Initialize();
    for (EventStatus running : {EventStatus::NotConsumed, EventStatus::Consumed}) {
        const ModKeys alt(ModKeys::Alt);
        const EventStatus answers[] = {
            gadget.KeyPressed(Key::S, alt, running),
            gadget.KeyReleased(Key::R, alt, running),
            gadget.MouseButtonPressed(MouseButton::Left, alt, running),
            gadget.MouseButtonReleased(MouseButton::Right, alt, running),
            gadget.MouseWheel(1.0f, running),
            gadget.MouseMoved(3.0f, 4.0f, running),
            gadget.ViewResized(640, 480, running),
        };
        for (EventStatus answer : answers) EXPECT_EQ(answer, EventStatus::NotConsumed);
    }
}

}  // namespace
}  // namespace nevo
