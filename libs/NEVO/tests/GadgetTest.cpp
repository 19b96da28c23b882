// The gadget base without a window: the state file's name, frame and versions, when it is written,
// the initialisation guard, the event slots and the hub subscription.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "NEVO/Engine.h"
#include "NEVO/Gadget.h"
#include "NEVO/Resource.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/internal/PendingSaves.h"
#include "NEVO/internal/SettingsFile.h"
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
    using Gadget::GetStateFileName;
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
    explicit CounterResource(const std::string& name, const std::string& type = "CounterResource")
        : Resource(name, type) {}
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

// The state folder is listed once per engine update and again after each save of this process.
TEST_F(GadgetTest, StateSavedInTheSameUpdateIsReadByTheNextGadget) {
    CounterGadget first(&resource);
    first.LoadState();
    first.Initialize();
    first.counter = 12;
    ASSERT_TRUE(first.SaveState());

    CounterGadget next(&resource);
    next.LoadState();
    EXPECT_EQ(next.counter, 12);
}

TEST_F(GadgetTest, StateWrittenByAnotherProgramIsReadAfterTheNextUpdate) {
    CounterGadget first(&resource);
    first.LoadState();
    test::WriteFileBytes(StateFile(), FileOf(0, OWN_VERSION, 31));
    engine.Update();

    CounterGadget next(&resource);
    next.LoadState();
    EXPECT_EQ(next.counter, 31);
}

// Something other than a regular file in the state file's place is refused, not opened: a FIFO would
// block the viewer until some program wrote to it.
TEST_F(GadgetTest, StatePathTakenByAnotherKindOfFileIsRefused) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(StateFile());
        CounterGadget first(&resource);
        first.LoadState();
        c.make(StateFile());
        engine.Update();
        recorders.log->messages.clear();

        CounterGadget next(&resource);
        next.LoadState();
        EXPECT_EQ(next.counter, 7);
        ASSERT_EQ(recorders.log->messages.size(), 1u);
        EXPECT_EQ(recorders.log->messages[0].type, ulog::Type::Error);
        EXPECT_EQ(recorders.log->messages[0].message,
                  "\"" + StateFile() + "\" is not a regular file; it is neither read nor written.");
        EXPECT_EQ(recorders.log->messages[0].caller, "nevo::Gadget::LoadState");
    }
}

TEST_F(GadgetTest, GuiValueChangedSavesEveryGadgetOfThatResourceOnly) {
    CounterGadget gadget(&resource);
    gadget.LoadState();
    gadget.Initialize();
    gadget.counter = 1;
    engine.Notify(NotifierId::GuiValueChanged, CounterResource("scan/right").GetId());
    internal::SaveAllPending();
    EXPECT_FALSE(std::filesystem::exists(StateFile()));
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

// State files beside a registry: which file a resource reads and writes, with others of its type
// registered or not.
class GadgetStateFileTest : public ::testing::Test {
protected:
    Engine& engine = Engine::CreateInstance();
    ResourceRegistry registry{false};
    testing::RecordingEngineLink link{&registry};
    test::Recorders recorders;

    std::shared_ptr<CounterResource> Register(const std::string& name, const std::string& type = "CounterResource") {
        auto resource = std::make_shared<CounterResource>(name, type);
        registry.Add(resource);
        return resource;
    }
    static std::string FileOf(std::int32_t counter) {
        return testing::Bytes().Add(std::uint32_t{0}).Add(OWN_VERSION).Add(counter).str();
    }
    // The files of "scan/left" in view 0: named with the hash of now, and with the 32-bit one of before.
    static constexpr const char* LEFT_FILE = "CounterResourceState0_scan_left_adb2e06239c137e8.bin";
    static constexpr const char* LEFT_FORMER_FILE = "CounterResourceState0_scan_left_3007f808.bin";

    // The files in the intermediate directory, by name.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(link.Path(""))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(GadgetStateFileTest, EachResourceOfASharedTypeKeepsItsOwnSettings) {
    const auto left = Register("scan/left");
    const auto middle = Register("scan/middle");
    const auto right = Register("scan/right");
    CounterGadget leftGadget(left.get()), middleGadget(middle.get());
    for (CounterGadget* gadget : {&leftGadget, &middleGadget}) {
        gadget->LoadState();
        gadget->Initialize();
    }
    leftGadget.counter = 1;
    middleGadget.counter = 2;
    engine.Notify(NotifierId::GuiValueChanged, middle->GetId());
    engine.Notify(NotifierId::GuiValueChanged, left->GetId());
    internal::SaveAllPending();
    EXPECT_NE(leftGadget.GetStateFileName(), middleGadget.GetStateFileName());
    EXPECT_EQ(Files().count("CounterResourceState0.bin"), 0u);

    // The next run: each reads back its own value, the third keeps its default.
    struct Case {
        const CounterResource* resource;
        std::int32_t counter;
    };
    for (const Case& c : {Case{left.get(), 1}, Case{middle.get(), 2}, Case{right.get(), 7}}) {
        SCOPED_TRACE(c.resource->GetId().name);
        CounterGadget next(c.resource);
        next.LoadState();
        EXPECT_EQ(next.counter, c.counter);
    }
}

// The name is found again on every run and build: a hash of another kind (std::hash) would leave every
// user's settings behind.
TEST_F(GadgetStateFileTest, OwnFileNameKeepsItsHash) {
    const auto left = Register("scan/left");
    Register("scan/right");
    EXPECT_EQ(CounterGadget(left.get()).GetStateFileName(), link.Path(LEFT_FILE));
}

// Two parts whose names agree in the key's 40 bytes and collide in the former 32-bit hash (found by a
// search over the numbers after "Part ") shared one file before: the present names tell them apart. What
// they saved together is read by both until each saves its own.
TEST_F(GadgetStateFileTest, NamesThatCollidedInTheFormerHashKeepTheirOwnSettings) {
    const std::string sharedFormerFile = "CounterResourceState0_Vehicle_Body_Doors_Front-Left_InnerPanel_e158a980.bin";
    for (const bool formerFile : {false, true}) {
        SCOPED_TRACE(formerFile ? "with the file they shared" : "without a former file");
        for (const std::string& name : Files()) std::filesystem::remove(link.Path(name));
        registry.RemoveAll();
        const auto first = Register("Vehicle/Body/Doors/Front-Left/InnerPanel/Part 1712299");
        const auto second = Register("Vehicle/Body/Doors/Front-Left/InnerPanel/Part 2422232");
        if (formerFile) test::WriteFileBytes(link.Path(sharedFormerFile), FileOf(55));
        internal::StartDiskTick();
        CounterGadget firstGadget(first.get()), secondGadget(second.get());
        for (CounterGadget* gadget : {&firstGadget, &secondGadget}) {
            gadget->LoadState();
            gadget->Initialize();
            EXPECT_EQ(gadget->counter, formerFile ? 55 : 7);
        }
        EXPECT_EQ(firstGadget.GetStateFileName(),
                  link.Path("CounterResourceState0_Vehicle_Body_Doors_Front-Left_InnerPanel_a7b56156f78fcd00.bin"));
        EXPECT_EQ(secondGadget.GetStateFileName(),
                  link.Path("CounterResourceState0_Vehicle_Body_Doors_Front-Left_InnerPanel_8c93f5d8dbe043a0.bin"));
        firstGadget.counter = 1;
        secondGadget.counter = 2;
        ASSERT_TRUE(firstGadget.SaveState());
        ASSERT_TRUE(secondGadget.SaveState());

        // The next run.
        CounterGadget firstAgain(first.get()), secondAgain(second.get());
        firstAgain.LoadState();
        secondAgain.LoadState();
        EXPECT_EQ(firstAgain.counter, 1);
        EXPECT_EQ(secondAgain.counter, 2);
        if (formerFile) {
            EXPECT_EQ(test::ReadFileBytes(link.Path(sharedFormerFile)), FileOf(55));
        }
    }
}

// A file saved under the former 32-bit name is read while there is none of the present name; the next
// save goes to the present name, which is read from then on.
TEST_F(GadgetStateFileTest, FormerlyNamedFileIsReadUntilTheNextSave) {
    const auto left = Register("scan/left");
    Register("scan/right");
    struct Case {
        const char* what;
        bool presentFile;  // holding 66
        std::int32_t read;
    };
    const Case cases[] = {
        {"only the former file", false, 55},
        {"both: the present one wins", true, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : Files()) std::filesystem::remove(link.Path(name));
        test::WriteFileBytes(link.Path(LEFT_FORMER_FILE), FileOf(55));
        if (c.presentFile) test::WriteFileBytes(link.Path(LEFT_FILE), FileOf(66));
        internal::StartDiskTick();

        CounterGadget gadget(left.get());
        gadget.LoadState();
        gadget.Initialize();
        EXPECT_EQ(gadget.counter, c.read);
        gadget.counter = 8;
        ASSERT_TRUE(gadget.SaveState());
        EXPECT_EQ(Files(), (std::set<std::string>{LEFT_FILE, LEFT_FORMER_FILE}));
        EXPECT_EQ(test::ReadFileBytes(link.Path(LEFT_FILE)), FileOf(8));
        EXPECT_EQ(test::ReadFileBytes(link.Path(LEFT_FORMER_FILE)), FileOf(55));

        CounterGadget again(left.get());
        again.LoadState();
        EXPECT_EQ(again.counter, 8);
    }
}

TEST_F(GadgetStateFileTest, TypeFileServesOnlyTheOneResourceOfItsType) {
    const std::string typeFile = "CounterResourceState0.bin";
    struct Case {
        const char* what;
        std::vector<std::string> others;  // registered beside "scan/left", same type
        bool ownFileFirst;                // "scan/left" saved once beside another of its type
        std::int32_t read;
        bool writesTypeFile;
        bool formerOwnFile = false;       // a file of its own named with the former hash, holding 77
    };
    const Case cases[] = {
        {"only one of its type reads and writes the type file", {}, false, 55, true},
        {"another of its type: the type file is not its own", {"scan/right"}, false, 7, false},
        {"once it has a file of its own, that file wins", {}, true, 66, false},
        {"so does its own file of the former name", {}, false, 77, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : Files()) std::filesystem::remove(link.Path(name));
        registry.RemoveAll();
        const auto left = Register("scan/left");
        if (c.ownFileFirst) {
            const auto other = Register("scan/other");
            CounterGadget first(left.get());
            first.LoadState();
            first.Initialize();
            first.counter = 66;
            ASSERT_TRUE(first.SaveState());
            registry.Remove(other->GetId());
        }
        for (const std::string& name : c.others) Register(name);
        test::WriteFileBytes(link.Path(typeFile), FileOf(55));
        if (c.formerOwnFile) test::WriteFileBytes(link.Path(LEFT_FORMER_FILE), FileOf(77));
        internal::StartDiskTick();

        CounterGadget gadget(left.get());
        gadget.LoadState();
        gadget.Initialize();
        EXPECT_EQ(gadget.counter, c.read);
        gadget.counter = 8;
        ASSERT_TRUE(gadget.SaveState());
        EXPECT_EQ(test::ReadFileBytes(link.Path(typeFile)), FileOf(c.writesTypeFile ? 8 : 55));
    }
}

TEST_F(GadgetStateFileTest, AnyNameGivesAPlainFileInTheIntermediateDirectory) {
    // Each pair of resources shares a type, so each gets a file of its own named after it.
    struct Case {
        const char* what;
        std::string type;
        std::string name;
    };
    const Case cases[] = {
        {"path parts", "CounterResource", "../../escape"},
        {"the same after the key's replacements", "CounterResource", "__.._escape"},
        {"absolute path", "CounterResource", "/tmp/abs"},
        {"separators of both kinds", "CounterResource", "a\\b/c:d"},
        {"empty", "CounterResource", ""},
        {"long", "CounterResource", std::string(300, 'x')},
        {"bytes beyond ASCII", "CounterResource", "Teekanne \xc3\xa4 \xff"},
        {"a type that is no plain name", "../Odd Type", "../../escape"},
        {"its partner", "../Odd Type", "partner"},
    };
    for (const Case& c : cases) Register(c.name, c.type);
    Register("partner", "CounterResource");

    std::set<std::string> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto resource = registry.Get(ResourceId(c.name, c.type));
        ASSERT_NE(resource, nullptr);
        CounterGadget gadget(resource.get());
        gadget.LoadState();
        gadget.Initialize();
        ASSERT_TRUE(gadget.SaveState());
        const std::filesystem::path path(gadget.GetStateFileName());
        EXPECT_EQ(path.parent_path().string() + "/", link.Path(""));
        const std::string file = path.filename().string();
        EXPECT_LT(file.size(), 120u);
        EXPECT_TRUE(std::all_of(file.begin(), file.end(), [](char ch) {
            return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.';
        })) << file;
        EXPECT_EQ(file.find(".."), std::string::npos) << file;
        EXPECT_TRUE(written.insert(file).second) << file << " is another resource's";
        // Found again by a later gadget of the same resource.
        CounterGadget again(resource.get());
        EXPECT_EQ(again.GetStateFileName(), gadget.GetStateFileName());
    }
    EXPECT_EQ(Files(), written);
}

}  // namespace
}  // namespace nevo
