#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "NEVO/Engine.h"
#include "NEVO/Framing.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/LookParser.h"
#include "NEVO/ViewControl.h"
#include "NEVO/WindowManager.h"
#include "NEVO/internal/LayoutText.h"
#include "NEVO/internal/SettingsFile.h"
#include "NEVO/modules/internal/CameraAnimKeyframeFile.h"
#include "NevoTestSupport.h"
#include "Recorders.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/tests/FullDiskTestSupport.h"

namespace nevo {
namespace {

using utils::testing::ScopedLogCapture;

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

class SettingsFileSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::CreateInstance().SetIntermediateDirectory(directory.Path()); }

    std::string Path(const std::string& name) const { return directory.Path() + name; }

    // True when the folder holds only the named file, so no temporary file was left behind.
    bool OnlyFile(const std::string& name) const {
        for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
            if (entry.path().filename() != name) return false;
        }
        return true;
    }

    test::FreshDirectory directory;
};

std::vector<std::string> Failures(const ScopedLogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& logged : log.Messages()) {
        if (logged.type == ulog::Type::Error) lines.push_back(logged.message);
    }
    return lines;
}

std::vector<std::string> Warnings(const ScopedLogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& logged : log.Messages()) {
        if (logged.type == ulog::Type::Warning) lines.push_back(logged.message);
    }
    return lines;
}

// Every settings and state file the viewer writes, each saved through its own writer.
struct Saver {
    const char* file;
    std::function<void(const std::string& path)> save;
};

const Saver SAVERS[] = {
    {"window.bin", [](const std::string&) { WindowManager().Save(); }},
    {"options.bin", [](const std::string&) { GeneralOptions(GeneralOptions::Targets(), GeneralLook()).Save(); }},
    {"AnimationSequence01.json",
     [](const std::string& path) {
         modules::internal::CameraKeyframes keys;
         keys.AddKeyframe(1.0f, Camera::Pose());
         modules::internal::SaveCameraKeyframes(path, keys);
     }},
    // The view layout, the gadgets' state and the screenshot settings write through the same helper.
    {"viewareas.bin",
     [](const std::string& path) {
         internal::SaveSettingsFile(path, "test", [](std::ostream& file) { ViewareaLook().Export(file); });
     }},
};

TEST_F(SettingsFileSafetyTest, FailedSaveKeepsTheFormerFileAndLogsOnce) {
    for (const Saver& saver : SAVERS) {
        SCOPED_TRACE(saver.file);
        const std::string former = "the settings of the last run";
        test::WriteFileBytes(Path(saver.file), former);
        ScopedLogCapture log;
        {
            zolt_test::ScopedFullDisk full(4);
            saver.save(Path(saver.file));
        }
        EXPECT_EQ(test::ReadFileBytes(Path(saver.file)), former);
        EXPECT_TRUE(OnlyFile(saver.file));
        const std::vector<std::string> failures = Failures(log);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(Path(saver.file)), std::string::npos) << failures[0];

        // With room again the same save replaces the file.
        saver.save(Path(saver.file));
        EXPECT_NE(test::ReadFileBytes(Path(saver.file)), former);
        EXPECT_TRUE(OnlyFile(saver.file));
        std::filesystem::remove(Path(saver.file));
    }
}

// A full disk fails every save alike, of every settings file: said once with the first file's name, and
// once more only when saves fail again after one of the files that failed was saved. A file that never
// failed saved in between changes nothing.
TEST_F(SettingsFileSafetyTest, FullDiskIsSaidOnceUntilASaveSucceeds) {
    ScopedLogCapture log;
    const auto fillAndSaveAll = [this] {
        zolt_test::ScopedFullDisk full(4);
        for (int round = 0; round < 2; ++round) {
            for (const Saver& saver : SAVERS) saver.save(Path(saver.file));
        }
    };
    fillAndSaveAll();
    std::vector<std::string> failures = Failures(log);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("'" + Path(SAVERS[0].file) + "'"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("is the disk full?"), std::string::npos) << failures[0];

    internal::SaveSettingsFile(Path("never failed.bin"), "test", [](std::ostream& file) { file << "x"; });
    fillAndSaveAll();
    EXPECT_EQ(Failures(log).size(), 1u);
    SAVERS[1].save(Path(SAVERS[1].file));
    EXPECT_EQ(Failures(log).size(), 1u);
    fillAndSaveAll();
    EXPECT_EQ(Failures(log).size(), 2u);
    // Left as the next test expects to find it: saves succeed.
    SAVERS[1].save(Path(SAVERS[1].file));
}

// A FIFO in a file's place is neither read (which would wait for a writer for ever) nor written. Each
// reader meets a FIFO of its own: one in the same place is said once a run.
TEST_F(SettingsFileSafetyTest, FifoInPlaceOfAFileDoesNotBlock) {
    struct Reader {
        const char* what;
        const char* file;
        std::function<bool(const std::string& path)> read;  // whether anything was read
        bool logs = true;                                    // false: the reason goes to the caller
    };
    const Reader readers[] = {
        {"settings storage", "window.bin", [](const std::string&) { return WindowManager().Load(); }},
        {"settings file", "file.bin",
         [](const std::string& path) {
             std::ifstream file;
             return internal::OpenSettingsFile(path, file, "test");
         }},
        {"settings save", "save.bin",
         [](const std::string& path) {
             return internal::SaveSettingsFile(path, "test", [](std::ostream& file) { file << "x"; });
         }},
        {"key frames", "keys.json",
         [](const std::string& path) {
             modules::internal::CameraKeyframes keys;
             std::string error;
             return modules::internal::LoadCameraKeyframes(path, keys, error) || error.empty();
         },
         false},
        {"layout asset", "asset.layout", [](const std::string& path) { return !internal::ReadTextFile(path).empty(); }},
        {"look file", "look.json",
         [](const std::string& path) {
             try {
                 LookParser parser(path);
             } catch (const std::exception&) {
                 return false;
             }
             return true;
         }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.what);
        ASSERT_EQ(::mkfifo(Path(reader.file).c_str(), 0600), 0);
        ScopedLogCapture log;
        EXPECT_FALSE(reader.read(Path(reader.file)));
        EXPECT_EQ(log.Messages().empty(), !reader.logs);
        struct stat info {};
        ASSERT_EQ(::stat(Path(reader.file).c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
}

// Something other than a regular file in a settings file's place is said once, however often it is read
// and saved; once the place is free or a file again, the next time it is taken is said again.
TEST_F(SettingsFileSafetyTest, PlaceTakenByAnotherKindIsSaidOnceUntilItIsFree) {
    struct Kind {
        const char* what;
        std::function<void(const std::string& path)> make;
    };
    const Kind kinds[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    const auto read = [](const std::string& path) {
        std::ifstream file;
        return internal::OpenSettingsFile(path, file, "test");
    };
    const auto save = [](const std::string& path) {
        return internal::SaveSettingsFile(path, "test", [](std::ostream& file) { file << "x"; });
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const std::string path = Path(std::string("taken by a ") + kind.what);
        ScopedLogCapture log;
        kind.make(path);
        for (int round = 0; round < 3; ++round) {
            EXPECT_FALSE(read(path));
            EXPECT_FALSE(save(path));
        }
        std::vector<std::string> failures = Failures(log);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], "\"" + path + "\" is not a regular file; it is neither read nor written.");

        // Freed and taken again: a missing file frees the place as a written one does.
        std::filesystem::remove(path);
        EXPECT_FALSE(read(path));
        kind.make(path);
        EXPECT_FALSE(save(path));
        std::filesystem::remove(path);
        EXPECT_TRUE(save(path));
        std::filesystem::remove(path);
        kind.make(path);
        EXPECT_FALSE(read(path));
        EXPECT_FALSE(save(path));
        EXPECT_EQ(Failures(log).size(), 3u);
        std::filesystem::remove(path);
    }
}

// Whoever can write in the settings folder may put a link in a settings file's place. Saving replaces the
// link with the settings file and leaves what it names as it was, wherever that is: the save is not a way
// to overwrite another file of the user's or to block on a FIFO.
TEST_F(SettingsFileSafetyTest, SaveReplacesALinkInPlaceOfAFileAndKeepsWhatItNames) {
    struct Named {
        const char* what;
        bool fifo;
    };
    const Named kinds[] = {{"regular file", false}, {"FIFO", true}};
    test::FreshDirectory elsewhere;
    const std::string victim = elsewhere.Path() + "victim";
    for (const Saver& saver : SAVERS) {
        for (const Named& named : kinds) {
            SCOPED_TRACE(std::string(saver.file) + " linked to a " + named.what);
            if (named.fifo) {
                ASSERT_EQ(::mkfifo(victim.c_str(), 0600), 0);
            } else {
                test::WriteFileBytes(victim, "a file of the user's");
            }
            // A writer that went through the link finds a reader and goes on instead of blocking.
            const int reader = named.fifo ? ::open(victim.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
            std::filesystem::create_symlink(victim, Path(saver.file));

            saver.save(Path(saver.file));

            // Read only when replaced: through a link to the FIFO a read would wait for ever.
            const bool replaced =
                std::filesystem::is_regular_file(std::filesystem::symlink_status(Path(saver.file)));
            EXPECT_TRUE(replaced);
            if (replaced) {
                EXPECT_FALSE(test::ReadFileBytes(Path(saver.file)).empty());
            }
            EXPECT_TRUE(OnlyFile(saver.file));
            if (named.fifo) {
                EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(victim)));
                char received = 0;
                EXPECT_LE(::read(reader, &received, 1), 0);
                ::close(reader);
            } else {
                EXPECT_EQ(test::ReadFileBytes(victim), "a file of the user's");
            }
            std::filesystem::remove(Path(saver.file));
            std::filesystem::remove(victim);
        }
    }
}

std::string LayoutFile(std::vector<ViewareaLook> looks) {
    std::ostringstream stream;
    const auto count = static_cast<std::uint64_t>(looks.size());
    stream.write(reinterpret_cast<const char*>(&count), sizeof(count));
    for (ViewareaLook& look : looks) look.Export(stream);
    return stream.str();
}

std::string Bytes(ViewareaLook look) {
    std::ostringstream stream;
    look.Export(stream);
    return stream.str();
}

// A damaged field of a stored view takes the default of a fresh view, with one warning naming the file
// and the field; the other fields and views are kept.
TEST_F(SettingsFileSafetyTest, DamagedViewFieldsTakeTheirDefaults) {
    using Change = std::function<void(ViewareaLook&)>;
    struct Case {
        const char* what;
        Change damage;
        Change reset;  // what the damaged field holds afterwards
        std::string warning;
    };
    const ViewareaLook fresh;
    const Change position = [&](ViewareaLook& v) { v.position = fresh.position; };
    const Change size = [&](ViewareaLook& v) { v.size = fresh.size; };
    const Change pose = [&](ViewareaLook& v) { v.camera.pose = fresh.camera.pose; };
    const std::string file = "viewareas.bin: view 1 ";
    const std::string used = "; the default is used.";
    const std::string farPosition = "position is not finite or lies far outside the window";
    const std::string badSize = "size is not a finite size or far larger than the window";
    const std::string badPose = "camera pose gives no usable view";
    const std::string crossedPlanes = "near plane is not below the far plane; the defaults are used.";
    const std::string unresolvedPlanes = "near and far planes lie beyond what the depth buffer resolves; the defaults are used.";
    const std::string uselessSize = "size leaves no usable view in any window";
    const Change planes = [&](ViewareaLook& v) {
        v.nearDistance = fresh.nearDistance;
        v.farDistance = fresh.farDistance;
    };
    const Case cases[] = {
        {"NaN position", [](ViewareaLook& v) { v.position.x.relative = NaN; }, position, file + farPosition + used},
        {"infinite pixel position", [](ViewareaLook& v) { v.position.y.pixels = -INF; }, position,
         file + farPosition + used},
        {"position 3e38 window widths away", [](ViewareaLook& v) { v.position.x.relative = 3e38f; }, position,
         file + farPosition + used},
        {"position 3e38 pixels away", [](ViewareaLook& v) { v.position.y.pixels = -3e38f; }, position,
         file + farPosition + used},
        {"NaN size", [](ViewareaLook& v) { v.size.height.pixels = NaN; }, size, file + badSize + used},
        {"negative size", [](ViewareaLook& v) { v.size.width.relative = -2.0f; }, size, file + badSize + used},
        {"size of 3e38 windows", [](ViewareaLook& v) { v.size.height.relative = 3e38f; }, size, file + badSize + used},
        {"grid mode 7", [](ViewareaLook& v) { v.gridMode = 7; }, [&](ViewareaLook& v) { v.gridMode = fresh.gridMode; },
         file + "grid mode is not one of the grid modes" + used},
        {"grid mode -1", [](ViewareaLook& v) { v.gridMode = -1; },
         [&](ViewareaLook& v) { v.gridMode = fresh.gridMode; }, file + "grid mode is not one of the grid modes" + used},
        {"NaN grid units", [](ViewareaLook& v) { v.gridUnits = NaN; },
         [&](ViewareaLook& v) { v.gridUnits = fresh.gridUnits; }, file + "grid units is not a positive number" + used},
        {"zero grid units", [](ViewareaLook& v) { v.gridUnits = 0.0f; },
         [&](ViewareaLook& v) { v.gridUnits = fresh.gridUnits; }, file + "grid units is not a positive number" + used},
        {"infinite near", [](ViewareaLook& v) { v.nearDistance = INF; },
         [&](ViewareaLook& v) { v.nearDistance = fresh.nearDistance; },
         file + "near plane is not a positive number" + used},
        {"negative far", [](ViewareaLook& v) { v.farDistance = -5.0f; },
         [&](ViewareaLook& v) { v.farDistance = fresh.farDistance; }, file + "far plane is not a positive number" + used},
        {"near equal to far", [](ViewareaLook& v) { v.nearDistance = v.farDistance; }, planes, file + crossedPlanes},
        {"near beyond far", [](ViewareaLook& v) { v.nearDistance = 2.0f * v.farDistance; }, planes,
         file + crossedPlanes},
        {"size of the window less 99999 pixels", [](ViewareaLook& v) { v.size.width = {1.0f, -99999.0f}; }, size,
         file + uselessSize + used},
        {"size of no pixels", [](ViewareaLook& v) { v.size.height = {0.0f, 0.0f}; }, size, file + uselessSize + used},
        // Just past the 32 pixels that the largest window still gives.
        {"size of 31 pixels", [](ViewareaLook& v) { v.size.height = {0.0f, 31.0f}; }, size, file + uselessSize + used},
        {"near 1e-38 with far 3e38",
         [](ViewareaLook& v) {
             v.nearDistance = 1e-38f;
             v.farDistance = 3e38f;
         },
         planes, file + unresolvedPlanes},
        {"near 1e-45", [](ViewareaLook& v) { v.nearDistance = 1e-45f; }, planes, file + unresolvedPlanes},
        // Just past the 2^24 the depth buffer resolves, with a far plane beyond the options pop-up's 1e9.
        {"planes 1e8 apart",
         [](ViewareaLook& v) {
             v.nearDistance = 1e10f;
             v.farDistance = 1e18f;
         },
         planes, file + unresolvedPlanes},
        {"planes a little more than 2^24 apart",
         [](ViewareaLook& v) {
             v.nearDistance = 1e10f;
             v.farDistance = 1e10f * 16777216.0f * 1.0001f;
         },
         planes, file + unresolvedPlanes},
        // The depth terms multiply near by far.
        {"planes beyond 1e19",
         [](ViewareaLook& v) {
             v.nearDistance = 1e20f;
             v.farDistance = 1e21f;
         },
         planes, file + unresolvedPlanes},
        {"NaN camera position", [](ViewareaLook& v) { v.camera.pose.position.y = NaN; }, pose, file + badPose + used},
        {"eye 1e17 away", [](ViewareaLook& v) { v.camera.pose.position = glm::vec3(1e17f, 0.0f, 0.0f); }, pose,
         file + badPose + used},
        {"target 1e17 away", [](ViewareaLook& v) { v.camera.pose.target = glm::vec3(0.0f, 0.0f, -1e17f); }, pose,
         file + badPose + used},
        // Just past the 1e16 that framing's eye stays within; the distance counts, not each coordinate.
        {"eye 2e16 away", [](ViewareaLook& v) { v.camera.pose.position = glm::vec3(2e16f, 0.0f, 0.0f); }, pose,
         file + badPose + used},
        {"eye 1.2e16 away, each coordinate 7e15",
         [](ViewareaLook& v) { v.camera.pose.position = glm::vec3(7e15f, 7e15f, 7e15f); }, pose,
         file + badPose + used},
        {"huge camera position", [](ViewareaLook& v) { v.camera.pose.position = glm::vec3(3e38f); }, pose,
         file + badPose + used},
        // Both far out: the view matrix is finite, but the projection's squared distances are not.
        {"camera and target 1e20 away",
         [](ViewareaLook& v) {
             v.camera.pose.target = glm::vec3(1e20f, 0.0f, 0.0f);
             v.camera.pose.position = glm::vec3(1e20f, 0.0f, 1e19f);
         },
         pose, file + badPose + used},
        {"camera at its target", [](ViewareaLook& v) { v.camera.pose.position = v.camera.pose.target; }, pose,
         file + badPose + used},
        {"infinite orbit axis", [](ViewareaLook& v) { v.camera.fixedRotationAxis.z = INF; },
         [&](ViewareaLook& v) { v.camera.fixedRotationAxis = fresh.camera.fixedRotationAxis; },
         file + "fixed rotation axis is not finite" + used},
    };
    // Every field away from its default, so that a reset shows.
    ViewareaLook kept;
    kept.position = CompositePosition{{0.5f, 4.0f}, {0.25f, -2.0f}};
    kept.size = CompositeSize{{0.5f, 0.0f}, {0.75f, 10.0f}};
    kept.gridMode = ViewareaLook::GRID_ZX;
    kept.gridUnits = 0.25f;
    kept.nearDistance = 0.5f;
    kept.farDistance = 900.0f;
    kept.camera.pose.position = glm::vec3(5.0f, 1.0f, 0.0f);
    kept.camera.fixedRotationAxis = glm::vec3(1.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewareaLook damaged = kept;
        c.damage(damaged);
        test::WriteFileBytes(Path("viewareas.bin"), LayoutFile({kept, damaged}));
        ScopedLogCapture log;
        const std::vector<ViewareaLook> loaded = ViewControl::LoadViewLayout();
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_EQ(Warnings(log), std::vector<std::string>{c.warning});
        EXPECT_EQ(Bytes(loaded[0]), Bytes(kept));
        ViewareaLook expected = kept;
        c.reset(expected);
        EXPECT_EQ(Bytes(loaded[1]), Bytes(expected));
    }
}

// Values next to the refused ones that a user reaches through the options pop-up, a look, framing or
// navigation are kept whole and without a word.
TEST_F(SettingsFileSafetyTest, SoundViewValuesNextToTheLimitsAreKept) {
    // What framing gives for the largest data it accepts, seen from a square view and from one three
    // times taller than wide.
    const BoundingSphere largest{glm::vec3(0.0f), FARTHEST_FRAMABLE};
    const SphereFraming square = FrameSphereFrom(largest, glm::vec3(1.0f), 0.7853982f, 0.7853982f);
    const SphereFraming tall = FrameSphereFrom(largest, glm::vec3(1.0f, 0.0f, 0.0f), 0.26f, 0.7853982f);
    const auto framed = [](const SphereFraming& framing) {
        return [framing](ViewareaLook& v) {
            v.camera.pose.target = framing.framed.centre;
            v.camera.pose.position = framing.eye;
            v.nearDistance = framing.planes.nearDistance;
            v.farDistance = framing.planes.farDistance;
        };
    };
    const auto planes = [](float nearDistance, float farDistance) {
        return [=](ViewareaLook& v) {
            v.nearDistance = nearDistance;
            v.farDistance = farDistance;
        };
    };
    struct Case {
        const char* what;
        std::function<void(ViewareaLook&)> change;
    };
    const Case cases[] = {
        {"the pop-up's smallest near and largest far", planes(1e-9f, 1e9f)},
        {"the default near with a far of 1e5", planes(0.001f, 1e5f)},
        {"planes of big data 2^24 apart", planes(1e10f, 1e10f * 16777216.0f)},
        {"planes near 1e19", planes(1e18f, 1e19f)},
        {"framing the largest data in a square view", framed(square)},
        {"framing the largest data in a tall view", framed(tall)},
        {"eye 9e15 away", [](ViewareaLook& v) { v.camera.pose.position = glm::vec3(0.0f, 9e15f, 1.0f); }},
        {"size of the window less a sidebar", [](ViewareaLook& v) { v.size.width = {1.0f, -250.0f}; }},
        {"size usable only in the largest window", [](ViewareaLook& v) { v.size.width = {1.0f, -32736.0f}; }},
        {"size of 32 pixels", [](ViewareaLook& v) { v.size.height = {0.0f, 32.0f}; }},
        {"size of a thousandth of the window", [](ViewareaLook& v) { v.size.height = {0.001f, 0.0f}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewareaLook sound;
        sound.camera.pose.position = glm::vec3(5.0f, 1.0f, 0.0f);
        c.change(sound);
        const std::string bytes = LayoutFile({sound});
        test::WriteFileBytes(Path("viewareas.bin"), bytes);
        ScopedLogCapture log;
        std::vector<bool> refused;
        EXPECT_EQ(LayoutFile(ViewControl::LoadViewLayout(&refused)), bytes);
        EXPECT_EQ(refused, std::vector<bool>{false});
        EXPECT_TRUE(log.Messages().empty());
    }
}

// A view whose stored camera or clipping planes were refused has no camera of the user's: the caller
// learns it, so that it frames the data instead of keeping the default camera.
TEST_F(SettingsFileSafetyTest, RefusedCamerasAreReportedPerView) {
    struct Case {
        const char* what;
        std::function<void(ViewareaLook&)> damage;
        bool refused;
    };
    const Case cases[] = {
        {"nothing damaged", [](ViewareaLook&) {}, false},
        {"NaN camera target", [](ViewareaLook& v) { v.camera.pose.target.x = NaN; }, true},
        {"camera 3e38 away", [](ViewareaLook& v) { v.camera.pose.position = glm::vec3(0.0f, 3e38f, 0.0f); }, true},
        {"near at far", [](ViewareaLook& v) { v.nearDistance = v.farDistance = 5.0f; }, true},
        {"zero near", [](ViewareaLook& v) { v.nearDistance = 0.0f; }, true},
        {"NaN far", [](ViewareaLook& v) { v.farDistance = NaN; }, true},
        {"near 1e-45", [](ViewareaLook& v) { v.nearDistance = 1e-45f; }, true},
        {"eye 1e17 away", [](ViewareaLook& v) { v.camera.pose.position = glm::vec3(1e17f); }, true},
        {"size of no view, camera kept", [](ViewareaLook& v) { v.size.width = {1.0f, -99999.0f}; }, false},
        {"position far off, camera kept", [](ViewareaLook& v) { v.position.x.relative = 3e38f; }, false},
        {"grid mode 9, camera kept", [](ViewareaLook& v) { v.gridMode = 9; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewareaLook damaged;
        damaged.camera.pose.position = glm::vec3(5.0f, 1.0f, 0.0f);
        c.damage(damaged);
        test::WriteFileBytes(Path("viewareas.bin"), LayoutFile({ViewareaLook(), damaged}));
        ScopedLogCapture log;
        std::vector<bool> refused = {true, true, true};
        ASSERT_EQ(ViewControl::LoadViewLayout(&refused).size(), 2u);
        EXPECT_EQ(refused, (std::vector<bool>{false, c.refused}));
    }
    // A layout that cannot be read refuses nothing: it has no views at all.
    test::WriteFileBytes(Path("viewareas.bin"), std::string(3, '\x01'));
    std::vector<bool> refused = {true};
    EXPECT_TRUE(ViewControl::LoadViewLayout(&refused).empty());
    EXPECT_TRUE(refused.empty());
}

// A valid stored layout is read back and written again byte for byte.
TEST_F(SettingsFileSafetyTest, ValidViewLayoutKeepsItsBytes) {
    ViewareaLook first;
    first.position = CompositePosition{{0.5f, -3.0f}, {0.0f, 12.0f}};
    first.gridMode = ViewareaLook::GRID_XY;
    first.nearDistance = 0.5f;
    first.farDistance = 9000.0f;
    ViewareaLook second;
    second.camera.fixedRotationEnabled = true;
    const std::string bytes = LayoutFile({first, second});
    test::WriteFileBytes(Path("viewareas.bin"), bytes);
    ScopedLogCapture log;
    EXPECT_EQ(LayoutFile(ViewControl::LoadViewLayout()), bytes);
    EXPECT_TRUE(log.Messages().empty());
}

// The stored layout is read from the linked intermediate directory also while no engine exists.
TEST(ViewLayoutWithoutEngineTest, IsReadFromTheLinkedDirectory) {
    Engine::DestroyInstance();
    ASSERT_EQ(Engine::GetInstance(), nullptr);
    testing::RecordingEngineLink link;
    EXPECT_TRUE(ViewControl::LoadViewLayout().empty());
    ViewareaLook stored;
    stored.gridMode = ViewareaLook::GRID_XY;
    const std::string layout = LayoutFile({stored, ViewareaLook()});
    test::WriteFileBytes(link.Path("viewareas.bin"), layout);
    EXPECT_EQ(LayoutFile(ViewControl::LoadViewLayout()), layout);
}

}  // namespace
}  // namespace nevo
