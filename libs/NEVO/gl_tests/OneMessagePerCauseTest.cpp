// A cause that comes back in every frame or at every save is said once a run: an OpenGL error of each
// frame, something other than a file in a settings file's place, a disk full before the start or
// filling during the run (said again only once a save succeeded in between). Each test runs in a process
// of its own.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>

#include "../tests/Recorders.h"
#include "../tests/SteppedClock.h"
#include "NEVO/Engine.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/Nevo.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/internal/PendingSaves.h"
#include "QOR/Window.h"
#include "ZOLT/tests/FullDiskTestSupport.h"

namespace nevo {
namespace {

// A little longer than the rest a change needs before it is written.
constexpr double REST = std::chrono::duration<double>(internal::SAVE_SETTLE_TIME).count() + 0.1;

class OneMessagePerCause : public ::testing::Test {
protected:
    void SetUp() override {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
    }
    void TearDown() override { Terminate(); }

    // Rounds of changes to the general options and the view layout, each written (or tried) before the
    // next: a drag ends, the options are saved at the next frame.
    void ChangeSettings(int rounds) {
        for (int round = 0; round < rounds; ++round) {
            ++changes;
            Engine::GetInstance()->GetGeneralOptions()->SetMouseSensitivity(1.0f + 0.25f * changes);
            Engine::GetInstance()->GetViewControl()->GetViewarea(0)->SetFar(300.0f + changes);
            for (int frame = 0; frame < 3; ++frame) {
                clock.Step(REST);
                Update();
            }
        }
    }

    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& line : recorders.log->messages) {
            if (line.type == ulog::Type::Error || line.type == ulog::Type::Critical) {
                errors.push_back(line.caller + ": " + line.message);
            }
        }
        return errors;
    }
    static std::string Lines(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    test::Recorders recorders;
    test::FreshDirectory state;
    testing::SteppedClock clock;
    int changes = 0;
};

TEST_F(OneMessagePerCause, OpenGlErrorOfEveryFrameIsLoggedOnce) {
    ASSERT_TRUE(Initialize());
    for (int frame = 0; frame < 3; ++frame) {
        // Enabling no capability at all is an invalid enum: the frame ends with that error pending.
        gl::glEnable(static_cast<gl::GLenum>(0));
        Engine::GetInstance()->RequestRedraw();
        Update();
    }
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << Lines(errors);
    EXPECT_EQ(errors[0], "nevo::Engine::Render: OpenGL error GL_INVALID_ENUM");
}

struct Taken {
    const char* name;
    std::function<void(const std::string&)> make;
    bool (*stays)(const std::filesystem::path&);
};

void PrintTo(const Taken& c, std::ostream* out) { *out << c.name; }

class SettingsPlaceTaken : public OneMessagePerCause, public ::testing::WithParamInterface<Taken> {};

// Read at start-up, saved after every change and at the end: one message for the run.
TEST_P(SettingsPlaceTaken, IsSaidOnceARun) {
    const Taken& c = GetParam();
    const std::string options = state.Path() + "options.bin";
    c.make(options);
    ASSERT_TRUE(Initialize());
    ChangeSettings(3);
    Terminate();
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << Lines(errors);
    EXPECT_NE(errors[0].find("\"" + options + "\" is not a regular file"), std::string::npos) << errors[0];
    EXPECT_TRUE(c.stays(options));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsPlaceTaken,
    ::testing::Values(
        Taken{"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
              [](const std::filesystem::path& path) { return std::filesystem::is_fifo(path); }},
        Taken{"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
              [](const std::filesystem::path& path) { return std::filesystem::is_directory(path); }}),
    [](const ::testing::TestParamInfo<Taken>& info) { return std::string(info.param.name); });

// Room for the small options file but not for the window's record or the view layout: the saves that
// succeed in between do not make the others' failure news.
TEST_F(OneMessagePerCause, DiskFullBeforeTheStartIsSaidOnce) {
    {
        zolt_test::ScopedFullDisk full(16);
        ASSERT_TRUE(Initialize());
        ChangeSettings(3);
        Terminate();
    }
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << Lines(errors);
    EXPECT_NE(errors[0].find("is the disk full?"), std::string::npos) << errors[0];
}

// Every save fails alike while the disk is full: said once, and once more only when the disk filled again
// after the files that failed were saved.
TEST_F(OneMessagePerCause, DiskFillingDuringTheRunIsSaidOnceUntilASaveSucceeds) {
    ASSERT_TRUE(Initialize());
    ChangeSettings(1);
    ASSERT_TRUE(Errors().empty()) << Lines(Errors());
    {
        zolt_test::ScopedFullDisk full(4);
        ChangeSettings(3);
    }
    ASSERT_EQ(Errors().size(), 1u) << Lines(Errors());
    ChangeSettings(1);
    EXPECT_EQ(Errors().size(), 1u) << "a save that succeeds says nothing: " << Lines(Errors());
    {
        zolt_test::ScopedFullDisk full(4);
        ChangeSettings(2);
        Terminate();
    }
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u) << Lines(errors);
    for (const std::string& error : errors) {
        EXPECT_NE(error.find("is the disk full?"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace nevo
