// The framework's state files when they are damaged, of another version or not the user's to change:
// "options.bin", "window.bin", "viewareas.bin", "viewareas.met.bin" and a gadget's state file. Each real
// file is cut at every length; each cut, like every other damage, gives exactly one line that names the
// file, and nothing of the cut file is used.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DocumentedStateBytes.h"
#include "NEVO/CameraController.h"
#include "NEVO/Engine.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/Resource.h"
#include "NEVO/ViewControl.h"
#include "NEVO/WindowManager.h"
#include "NEVO/internal/MetResources.h"
#include "NEVO/internal/SettingsFile.h"
#include "NEVO/modules/GeometryGadget.h"
#include "NevoTestSupport.h"
#include "Recorders.h"
#include "Utils/tests/ForkedChildTestSupport.h"
#include "Utils/tests/LogTestSupport.h"

namespace nevo {
namespace {

using testing::Bytes;
using utils::testing::ScopedLogCapture;

// Every line logged, as "<caller>: <message>", for a failure message that shows them all.
std::string Lines(const ScopedLogCapture& log) {
    std::string lines;
    for (const auto& logged : log.Messages()) lines += "\n  " + logged.caller + ": " + logged.message;
    return lines;
}

// Exactly one line, a warning, that names the file.
void ExpectOneWarningNaming(const ScopedLogCapture& log, const std::string& path) {
    // This has to be an ASSERT, because the lines below index the first message, which does not
    // exist when nothing was logged. It ends this helper alone; the calling test goes on with its
    // next check.
    ASSERT_EQ(log.Messages().size(), 1u) << Lines(log);
    EXPECT_EQ(log.Messages()[0].type, ulog::Type::Warning);
    EXPECT_NE(log.Messages()[0].message.find(path), std::string::npos) << Lines(log);
}

class DamagedStateFilesTest : public ::testing::Test {
protected:
    // The options work on the fixture's own state: both lambdas capture this and the camera
    // controller is shared. A test can therefore see what a load applied by looking at
    // antiAliasing and controller, and the options must not be used after the fixture is gone.
    std::unique_ptr<GeneralOptions> MakeOptions() {
        GeneralOptions::Targets targets;
        // A driver that gives at most method 2 (four samples): method 3 needs eight.
        targets.setAntiAliasing = [this](std::uint8_t method) { antiAliasing = std::min<std::uint8_t>(method, 2); };
        targets.getAntiAliasing = [this]() { return antiAliasing; };
        targets.cameraController = controller;
        return std::make_unique<GeneralOptions>(targets, GeneralLook());
    }

    void Write(const std::string& name, const std::string& bytes) const { test::WriteFileBytes(link.Path(name), bytes); }
    std::string Read(const std::string& name) const { return test::ReadFileBytes(link.Path(name)); }

    testing::RecordingEngineLink link;
    std::shared_ptr<CameraController> controller = std::make_shared<CameraController>();
    // Plays the driver's current method. The setter above stores the clamped value here and the
    // getter reads it back, so a request for 3 leaves 2.
    std::uint8_t antiAliasing = 0;
};

// Builds an options file field by field in stored order, with the version in the first four bytes.
// The expected files of the save tests come from here too, so a change of the format has to be
// made here as well.
std::string OptionsFile(std::int32_t version, std::uint8_t antiAliasing, std::uint8_t white, float sensitivity,
                        std::uint8_t optimized, std::uint8_t shortcuts, std::uint8_t layout) {
    return Bytes().Add(version).Byte(antiAliasing).Byte(white).Add(sensitivity).Byte(optimized).Byte(shortcuts).Byte(
        layout).str();
}

// The record starts with version 0 in four bytes, which the test for another version cuts off and
// replaces. Sizes are signed here, so that a test can store a width or height that no window can
// have.
std::string WindowFile(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return Bytes().Add(std::int32_t{0}).Add(x).Add(y).Add(width).Add(height).Byte(1).Byte(0).Byte(0).Byte(0).str();
}

TEST_F(DamagedStateFilesTest, OptionsFileCutAnywhereAppliesNothingWithOneWarning) {
    // The stored values all differ from what the options hold before the load, for example
    // sensitivity 0.8 against 0.5 and layout 4 against 0. A load that applied the leading fields
    // before it noticed the cut would therefore show up in the checks below.
    const std::string real = OptionsFile(2, 1, 1, 0.8f, 0, 0, 4);
    // Length 0 is included, so an empty file counts as damaged and is not treated like an absent
    // one. The full length is left out, since that file is sound.
    for (std::size_t length = 0; length < real.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        Write("options.bin", real.substr(0, length));
        // The driver value and the controller outlive a single pass, so both are set back before
        // new options are made. Otherwise a value wrongly applied at one length would also fail
        // the lengths after it.
        antiAliasing = 0;
        controller->SetMouseSensitivity(0.5f);
        auto options = MakeOptions();
        ScopedLogCapture log;
        // Load returns true although nothing of the file was applied: damage is reported through
        // the log, not through the result. A file that cannot be opened for reading gives false
        // instead, as the last test here expects.
        EXPECT_TRUE(options->Load());
        ExpectOneWarningNaming(log, link.Path("options.bin"));
        EXPECT_EQ(antiAliasing, 0);
        EXPECT_FALSE(options->IsWhiteBackground());
        EXPECT_FLOAT_EQ(controller->GetCameraSensitivity(), 0.5f);
        EXPECT_TRUE(options->IsOptimizedRendering());
        EXPECT_TRUE(options->AreShortcutsEnabled());
        EXPECT_EQ(options->GetViewLayout(), 0);
    }
}

TEST_F(DamagedStateFilesTest, WindowFileCutAnywhereOrOfNoSizeAppliesNothingWithOneWarning) {
    const std::string real = WindowFile(-20, 30, 900, 500);
    std::vector<std::string> damaged;
    for (std::size_t length = 0; length < real.size(); ++length) damaged.push_back(real.substr(0, length));
    // These three files have their full length, so a length check alone would let them through.
    // The resolution is unsigned: a width of -900 taken over bit by bit would become 4294966396.
    damaged.push_back(WindowFile(-20, 30, -900, 500));
    damaged.push_back(WindowFile(-20, 30, 900, std::numeric_limits<std::int32_t>::min()));
    damaged.push_back(WindowFile(-20, 30, 0, 500));
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        Write("window.bin", bytes);
        WindowManager manager;
        ScopedLogCapture log;
        EXPECT_TRUE(manager.Load());
        ExpectOneWarningNaming(log, manager.GetPath());
        // The values of an untouched manager. Position and size are both checked, because the bad
        // size must also keep the valid position -20, 30 from being applied.
        EXPECT_EQ(manager.GetParameters().position, glm::ivec2(100, 100));
        EXPECT_EQ(manager.GetParameters().resolution, glm::uvec2(640, 480));
        EXPECT_FALSE(manager.GetParameters().maximized);
    }
}

// Another build's file stays as it is, with one warning, until the user changes a setting it holds.
TEST_F(DamagedStateFilesTest, OptionsFileOfAnotherVersionIsKeptUntilASettingChanges) {
    // The body up to the extra text has this build's layout, so the version number has to decide,
    // not a failed read. If the body were used, the white background would be on after the load.
    const std::string newer = OptionsFile(3, 1, 1, 0.8f, 0, 0, 4) + "more of a newer body";
    Write("options.bin", newer);
    auto options = MakeOptions();
    {
        ScopedLogCapture log;
        EXPECT_TRUE(options->Load());
        ExpectOneWarningNaming(log, link.Path("options.bin"));
    }
    EXPECT_FALSE(options->IsWhiteBackground());
    // Dirty since construction, as on every start: the first frame's save leaves the file alone.
    EXPECT_TRUE(options->IsDirty());
    // Saved twice, because the protection must outlast the first save: if that one merely cleared
    // the dirty flag and forgot the foreign version, a later save could still overwrite the file.
    options->Save();
    options->Save();
    EXPECT_EQ(Read("options.bin"), newer);

    options->SetWhiteBackground(true);
    options->Save();
    // The file now has version 2 and the values held in memory, with the white background as the
    // one changed field. Nothing is carried over from the newer file: its sensitivity of 0.8 gives
    // way to the current 0.5.
    EXPECT_EQ(Read("options.bin"), OptionsFile(2, 0, 1, 0.5f, 1, 1, 0));
    // The file is this build's now: the setting taken back is written too.
    options->SetWhiteBackground(false);
    options->Save();
    EXPECT_EQ(Read("options.bin"), OptionsFile(2, 0, 0, 0.5f, 1, 1, 0));
}

TEST_F(DamagedStateFilesTest, WindowFileOfAnotherVersionIsKeptWhileTheRecordStaysAsLoaded) {
    // Swaps the four version bytes for a 7 and leaves the rest of the record as it was, so the
    // version is the sole reason to turn the file down.
    const std::string other = Bytes().Add(std::int32_t{7}).str() + WindowFile(-20, 30, 900, 500).substr(4);
    Write("window.bin", other);
    WindowManager manager;
    {
        ScopedLogCapture log;
        EXPECT_TRUE(manager.Load());
        ExpectOneWarningNaming(log, manager.GetPath());
    }
    // Marks the record dirty without changing a value. Being dirty must not be enough to replace
    // the file; the record has to differ from what it was after the load.
    manager.SetDirty();
    manager.Save();
    EXPECT_EQ(Read("window.bin"), other);
}

// A method the driver cannot give is used at its nearest, and the file keeps the chosen one.
TEST_F(DamagedStateFilesTest, AntiAliasingTheDriverCannotGiveIsKeptAsStored) {
    const std::string stored = OptionsFile(2, 3, 0, 0.5f, 1, 1, 0);
    Write("options.bin", stored);
    auto options = MakeOptions();
    ScopedLogCapture log;
    EXPECT_TRUE(options->Load());
    EXPECT_EQ(log.Messages().size(), 0u) << Lines(log);
    EXPECT_EQ(options->GetAntiAliasing(), 2);
    options->Save();
    EXPECT_EQ(Read("options.bin"), stored);
    // The user's own choice of a method the driver gives is stored as chosen.
    options->SetAntiAliasing(1);
    options->Save();
    EXPECT_EQ(Read("options.bin"), OptionsFile(2, 1, 0, 0.5f, 1, 1, 0));
}

// "viewareas.bin" and "viewareas.met.bin" as the view control writes them, for two views with resources.
struct StoredLayoutFiles {
    std::string layout;
    std::string met;
};

// Produces both files through the real export code, so the cuts fall in the bytes the program
// itself writes. Both views have a resource look and one has a hidden resource too, which puts
// cuts inside the variable-length parts as well.
StoredLayoutFiles RealLayoutFiles() {
    std::vector<ViewareaLook> views(2);
    views[0].size = CompositeSize{{0.5f, 0.0f}, {1.0f, 0.0f}};
    views[1].position = CompositePosition{{0.5f, 0.0f}, {0.0f, 0.0f}};
    views[1].size = views[0].size;
    ResourceLook shown;
    shown.id = ResourceId("parts/a", "MeshResource");
    shown.displayMode = ResourceLook::PERMANENT;
    views[0].resourceLooks = {shown};
    shown.displayMode = ResourceLook::AUTO_SELECT;
    views[1].resourceLooks = {shown};
    ResourceLook hidden;
    hidden.id = ResourceId("parts/b", "MeshResource");
    hidden.guiEnabled = false;
    // One list per view, in the order of views: the first view hides "parts/b", the second hides
    // nothing. The outer size has to follow the number of views.
    std::vector<std::vector<ResourceLook>> unshown{{hidden}, {}};
    std::ostringstream layout;
    Bytes count;
    // The layout file opens with the number of views as 64 bits, followed by the view records
    // without anything between them.
    count.Add(std::uint64_t{2});
    layout << count.str();
    for (ViewareaLook& view : views) view.Export(layout);
    std::ostringstream met;
    internal::WriteMetResources(met, views, unshown);
    return {layout.str(), met.str()};
}

// A view record whose resource looks are given as bytes after their count; otherwise a fresh view's.
std::string ViewRecord(std::uint64_t lookCount, const std::string& looks) {
    Bytes record;
    record.Add(std::int32_t{2}).Floats({0, 0, 0, 0, 1, 0, 1, 0}).Byte(1).Add(std::int32_t{0}).Add(1.0f).Byte(1).Byte(
        1);
    record.Add(0.001f).Add(20.0f).Add(lookCount);
    std::string bytes = record.str() + looks;
    Bytes camera;
    camera.Add(std::int32_t{0}).Floats({0, 0, 0, 2, 2, 2, 0, 1, 0}).Byte(0).Floats({0, 1, 0});
    return bytes + camera.str();
}

// The length is written as given and not taken from id, so the two can disagree. "Mesh:part" has 9
// characters, so 9 makes a sound record, while -1 is stored as the bytes of 0xFFFFFFFF.
std::string ResourceLookBytes(std::int32_t idLength, const std::string& id) {
    Bytes look;
    look.Add(std::int32_t{0}).Add(idLength);
    return look.str() + id + Bytes().Byte(2).Byte(1).Byte(1).str();
}

std::string LayoutOf(std::uint64_t count, const std::string& records) {
    return Bytes().Add(count).str() + records;
}

TEST_F(DamagedStateFilesTest, ViewLayoutDamagedAnywhereIsNotUsedWithOneWarning) {
    const StoredLayoutFiles real = RealLayoutFiles();
    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (std::size_t length = 0; length < real.layout.size(); ++length) {
        cases.push_back({"cut to " + std::to_string(length) + " bytes", real.layout.substr(0, length)});
    }
    const std::string oneLook = ResourceLookBytes(9, "Mesh:part");
    // One sound record follows the huge count. A bounds check that multiplies the count by a
    // record size would wrap around in 64 bits, so the count has to be compared in a way that
    // cannot overflow.
    cases.push_back({"a view count of 2^64-1", LayoutOf(~std::uint64_t{0}, ViewRecord(1, oneLook))});
    cases.push_back({"one view more than the file holds", LayoutOf(2, ViewRecord(1, oneLook))});
    cases.push_back({"a resource-look count of 2^64-1", LayoutOf(1, ViewRecord(~std::uint64_t{0}, oneLook))});
    cases.push_back({"a resource-look count past the file", LayoutOf(1, ViewRecord(1000, oneLook))});
    cases.push_back({"an id length of 0xFFFFFFFF", LayoutOf(1, ViewRecord(1, ResourceLookBytes(-1, "Mesh:part")))});
    cases.push_back({"an id length past the file", LayoutOf(1, ViewRecord(1, ResourceLookBytes(1 << 30, "Mesh:part")))});
    // As with the window file, the four version bytes are replaced and the body stays sound, so
    // this case tests the version check and not the length checks.
    cases.push_back({"a view of another version", LayoutOf(1, Bytes().Add(std::int32_t{9}).str() +
                                                                  ViewRecord(0, "").substr(4))});
    // The met file beside it is not read for a layout that is not used.
    Write("viewareas.met.bin", real.met);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("viewareas.bin", c.bytes);
        ScopedLogCapture log;
        const ViewControl::StoredLayout stored = ViewControl::LoadStoredLayout();
        EXPECT_TRUE(stored.views.empty());
        ExpectOneWarningNaming(log, link.Path("viewareas.bin"));
    }
    // The sound records these cases were made from are read.
    Write("viewareas.bin", LayoutOf(1, ViewRecord(1, oneLook)));
    ScopedLogCapture log;
    // Guards the hand-built cases: if ViewRecord or ResourceLookBytes no longer matched the
    // format, those cases would still be turned down, but for the wrong reason. The met file on
    // disk still describes two views, and loading this layout of one view must log nothing about
    // it.
    EXPECT_EQ(ViewControl::LoadStoredLayout().views.size(), 1u);
    EXPECT_EQ(log.Messages().size(), 0u) << Lines(log);
}

TEST_F(DamagedStateFilesTest, MetSetDamagedAnywhereLeavesTheLayoutWithOneWarning) {
    const StoredLayoutFiles real = RealLayoutFiles();
    Write("viewareas.bin", real.layout);
    for (std::size_t length = 0; length < real.met.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        Write("viewareas.met.bin", real.met.substr(0, length));
        ScopedLogCapture log;
        const ViewControl::StoredLayout stored = ViewControl::LoadStoredLayout();
        // A damaged met file must not cost the user the layout, so both views are still there. The
        // ASSERT also protects the indexing of hidden below, which has an entry for each view.
        ASSERT_EQ(stored.views.size(), 2u);
        // An empty optional means that the met file said nothing usable about the view. That
        // differs from a present but empty list, which says that the view hides nothing.
        EXPECT_FALSE(stored.hidden[0].has_value());
        EXPECT_FALSE(stored.hidden[1].has_value());
        ExpectOneWarningNaming(log, link.Path("viewareas.met.bin"));
    }
    Write("viewareas.met.bin", real.met);
    const ViewControl::StoredLayout whole = ViewControl::LoadStoredLayout();
    // The counterpart to the cuts: the uncut file does fill hidden, with the single entry
    // "parts/b" for the first view. Without this, a loader that ignored the met file but logged a
    // line would pass the loop.
    ASSERT_TRUE(whole.hidden[0].has_value());
    EXPECT_EQ(whole.hidden[0]->size(), 1u);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC defines the __SANITIZE_ macros, while Clang answers through __has_feature. The feature query
// sits in an #if of its own, because a preprocessor that lacks __has_feature could not parse the
// call even behind a defined() test on the same line.
constexpr bool UNDER_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool UNDER_SANITIZER = true;
#else
constexpr bool UNDER_SANITIZER = false;
#endif
#else
constexpr bool UNDER_SANITIZER = false;
#endif

// The address space this process maps now, in bytes.
std::uint64_t MappedBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// A 1 GB layout file of 4 KB on disk whose view count just fits its size: read under a memory limit of a
// quarter of that, it costs one warning and nothing of the file is used.
TEST_F(DamagedStateFilesTest, SparseLayoutClaimingMillionsOfViewsIsReadWithinAMemoryLimit) {
    if (UNDER_SANITIZER) {
        GTEST_SKIP() << "a sanitizer maps terabytes of shadow memory: an address-space limit cannot hold";
    }
    const std::string path = link.Path("viewareas.bin");
    constexpr std::uint64_t size = std::uint64_t{1} << 30;
    {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(descriptor, 0);
        std::ostringstream record;
        ViewareaLook().Export(record);
        // The largest count that fits after the 8 bytes of the count itself. With records of 100
        // bytes it would be 1073741816 / 100 = 10737418, so a check of the count against the file
        // size passes and the reader has to cope with the records themselves.
        const std::uint64_t count = (size - 8) / record.str().size();
        ASSERT_EQ(::write(descriptor, &count, sizeof(count)), static_cast<ssize_t>(sizeof(count)));
        // Growing the file this way leaves a hole that reads as zeros and takes up no disk space,
        // so the test needs no gigabyte of storage.
        ASSERT_EQ(::ftruncate(descriptor, static_cast<off_t>(size)), 0);
        ::close(descriptor);
    }
    // The memory limit is set in a child process, so the test runner and the tests after this one
    // keep theirs. A failed expectation in the child would not reach the parent's results, which
    // is why problems come back as text.
    const std::string result = utils::testing::RunInChild([&]() -> std::string {
        // RLIMIT_AS counts everything the process has mapped, so the allowance of 256 MB is added
        // to what is mapped already. Reading the whole 1 GB file into memory would need four times
        // that allowance.
        const rlim_t limit = MappedBytes() + (std::uint64_t{256} << 20);
        const struct rlimit cap {limit, limit};
        if (::setrlimit(RLIMIT_AS, &cap) != 0) return "no memory limit";
        // An allocation past the limit surfaces as std::bad_alloc. Catching it turns a reader that
        // reserves too much into a readable message.
        try {
            ScopedLogCapture log;
            const ViewControl::StoredLayout stored = ViewControl::LoadStoredLayout();
            if (!stored.views.empty()) return "views were read";
            if (log.Messages().size() != 1) return "lines logged:" + Lines(log);
        } catch (const std::exception& error) {
            return std::string("the read threw: ") + error.what();
        }
        return {};
    });
    EXPECT_EQ(result, "");
}

// A resource that hands out the real geometry gadget, so the tests run the gadget's own load and
// save code. The gadget gets this as a raw pointer, so the resource has to outlive it; LoadAndSave
// lets its gadget go before the fixture's resource is destroyed.
class GeometryStandIn : public Resource {
public:
    GeometryStandIn() : Resource("shapes/cube", "GeometryResource") {}
    std::shared_ptr<Gadget> CreateGadget() override { return std::make_shared<modules::GeometryGadget>(this, nullptr); }
};

class DamagedGadgetStateTest : public ::testing::Test {
protected:
    // The gadget made anew after its state file got the bytes, then its state as a save writes it.
    std::string LoadAndSave(const std::string& bytes) {
        const std::string path = link.Path("GeometryResourceState0.bin");
        test::WriteFileBytes(path, bytes);
        const std::shared_ptr<Gadget> gadget = resource.CreateGadget();
        gadget->Initialize();
        // Removed between load and save, so that the bytes returned can only come from the save.
        // If the input were left in place, a save that reported success without writing would look
        // like a perfect round trip.
        std::filesystem::remove(path);
        if (!gadget->SaveState()) return "no save";
        return test::ReadFileBytes(path);
    }
    // The link goes with the test: the next test's engine is made anew with its own.
    void TearDown() override { Engine::DestroyInstance(); }

    // The engine is made before the link and the resource, as members are initialized in the order
    // they are declared. TearDown destroys it while those two still exist, and after that this
    // reference must not be used.
    Engine& engine = Engine::CreateInstance();
    testing::RecordingEngineLink link;
    GeometryStandIn resource;
};

TEST_F(DamagedGadgetStateTest, FileCutAnywhereAppliesNothingWithOneWarning) {
    const std::string real = testing::DistinctGeometryState().str();
    const std::string defaults = testing::GeometryStateBytes().str();
    for (std::size_t length = 0; length < real.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        ScopedLogCapture log;
        // The log is open over both load and save, so the single line allowed covers the whole
        // round. A cut file must give the same bytes as a gadget with default state.
        EXPECT_EQ(LoadAndSave(real.substr(0, length)), defaults);
        ExpectOneWarningNaming(log, link.Path("GeometryResourceState0.bin"));
    }
    ScopedLogCapture log;
    // The uncut file has to come back byte for byte. This shows that the state is really read,
    // since a gadget that never read its file would also give the defaults expected above.
    EXPECT_EQ(LoadAndSave(real), real);
    EXPECT_EQ(log.Messages().size(), 0u) << Lines(log);
}

// A transform that would hide the part for good is refused as one that is not finite is: one warning,
// the transform stays as it was, the rest of the file is used.
TEST_F(DamagedGadgetStateTest, TransformThatPutsThePartOutOfSightIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        testing::Floats3 translation;
        testing::Floats3 scale;
        bool kept;
    };
    // The cases fence in the limits from both sides: a scale of 1e-9 is kept and 1e-30 refused,
    // 1e6 is kept and 3e38 refused. The extreme values are finite floats, but the square of 3e38
    // overflows to infinity and that of 1e-30 drops to zero. A negative scale only mirrors the
    // part, so it is kept.
    const Case cases[] = {
        {"scale 0", {1, 2, 3}, {0, 1, 1}, false},
        {"scale -0", {1, 2, 3}, {1, -0.0f, 1}, false},
        {"scale 3e38", {1, 2, 3}, {3e38f, 3e38f, 3e38f}, false},
        {"scale 1e-30", {1, 2, 3}, {1e-30f, 1, 1}, false},
        {"moved 1e30 away", {1e30f, 0, 0}, {1, 1, 1}, false},
        {"scale NaN", {1, 2, 3}, {nan, 1, 1}, false},
        {"nanometres in metres", {1, 2, 3}, {1e-9f, 1e-9f, 1e-9f}, true},
        {"a kilometre in millimetres, moved far", {1e9f, 0, 0}, {1e6f, 1e6f, 1e6f}, true},
        {"mirrored", {1, 2, 3}, {-1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::GeometryStateBytes stored = testing::DistinctGeometryState();
        stored.base.translation = c.translation;
        stored.base.scale = c.scale;
        testing::GeometryStateBytes expected = stored;
        if (!c.kept) {
            const testing::GeometryStateBytes defaults;
            // The transform is refused as a whole. For a scale of 0 the valid translation 1, 2, 3
            // and the rotation go back to their defaults too, while the other stored fields are
            // still expected in the saved file.
            expected.base.translation = defaults.base.translation;
            expected.base.rotation = defaults.base.rotation;
            expected.base.scale = defaults.base.scale;
        }
        ScopedLogCapture log;
        EXPECT_EQ(LoadAndSave(stored.str()), expected.str());
        if (c.kept) {
            EXPECT_EQ(log.Messages().size(), 0u) << Lines(log);
        } else {
            ExpectOneWarningNaming(log, link.Path("GeometryResourceState0.bin"));
        }
    }
}

// Files the user made read-only, or unreadable, as a user other than root sees them.
class StateFilesOfTheUserTest : public ::testing::Test {
protected:
    testing::RecordingEngineLink link;
};

TEST_F(StateFilesOfTheUserTest, ReadOnlySettingsFileIsKeptAndReportedOnceAsReadOnly) {
    const std::string folder = link.Path("");
    const std::string path = link.Path("options.bin");
    // Root may write to a file whatever its mode says, so the steps run as another user, for whom
    // 0444 really forbids writing. The file is written in there as well, which makes that user its
    // owner.
    const std::string result = utils::testing::RunAsOtherUser(folder, [&]() -> std::string {
        const std::string stored = OptionsFile(2, 0, 1, 0.8f, 1, 1, 0);
        test::WriteFileBytes(path, stored);
        if (::chmod(path.c_str(), 0444) != 0) return "chmod failed";
        GeneralOptions options{GeneralOptions::Targets(), GeneralLook()};
        ScopedLogCapture log;
        options.Load();
        options.SetOptimizedRendering(false);
        options.Save();
        // A second change and save must not add a second line: the one report covers the following
        // failures too.
        options.SetOptimizedRendering(true);
        options.Save();
        if (test::ReadFileBytes(path) != stored) return "the file changed";
        struct stat info {};
        // The mask removes the file type from st_mode and leaves the permission bits. Comparing
        // them catches a save that lifts the write protection or puts a new file with other
        // permissions in place of the old one.
        if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 07777) != 0444) return "the mode changed";
        if (log.Messages().size() != 1) return "lines logged:" + Lines(log);
        const std::string& line = log.Messages()[0].message;
        // The line must blame the file and not its folder, since the user's remedy differs between
        // the two.
        if (line.find(path) == std::string::npos || line.find("read-only") == std::string::npos ||
            line.find("folder") != std::string::npos) {
            return "the line says: " + line;
        }
        return {};
    });
    EXPECT_EQ(result, "");
}

// Another user's file that this user may read but not write is theirs too, though the folder would let
// it be replaced.
TEST_F(StateFilesOfTheUserTest, SettingsFileOfAnotherOwnerIsKeptAndReportedAsReadOnly) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a file of another owner in a folder of this user's can only be made by root";
    }
    const std::string path = link.Path("window.bin");
    const std::string stored = WindowFile(-20, 30, 900, 500);
    // Written before the change of user, so the file belongs to root. Mode 0644 lets the other
    // user read it but not write it.
    test::WriteFileBytes(path, stored);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const std::string result = utils::testing::RunAsOtherUser(link.Path(""), [&]() -> std::string {
        // Checks the setup itself: if this user could write the file, the rest would prove nothing
        // about files of another owner.
        if (::access(path.c_str(), W_OK) == 0) return "the file is writable for this user";
        WindowManager manager;
        ScopedLogCapture log;
        manager.Load();
        manager.SetDirty();
        manager.Save();
        if (test::ReadFileBytes(path) != stored) return "the file changed";
        if (log.Messages().size() != 1 || log.Messages()[0].message.find("read-only") == std::string::npos) {
            return "lines logged:" + Lines(log);
        }
        return {};
    });
    EXPECT_EQ(result, "");
}

TEST_F(StateFilesOfTheUserTest, UnreadableSettingsFileIsSaidAtStartAndLeftAsItIs) {
    const std::string folder = link.Path("");
    const std::string path = link.Path("window.bin");
    const std::string result = utils::testing::RunAsOtherUser(folder, [&]() -> std::string {
        test::WriteFileBytes(path, WindowFile(-20, 30, 900, 500));
        if (::chmod(path.c_str(), 0) != 0) return "chmod failed";
        WindowManager manager;
        ScopedLogCapture log;
        // With mode 0 the file cannot even be opened, so Load returns false. The one line about it
        // has to come from the load, as no save follows.
        if (manager.Load()) return "the file was loaded";
        if (log.Messages().size() != 1) return "lines logged:" + Lines(log);
        if (log.Messages()[0].message.find(path) == std::string::npos) return "the line says: " + log.Messages()[0].message;
        return {};
    });
    EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace nevo
