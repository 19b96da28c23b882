// The viewer on a file it must refuse says why in its quiet console, before any window opens: the model
// reader's reason at error level after the refusal (a release viewer drops only debugging lines), the
// system's reason for a name that leads to no file the user may read.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../RefusedFiles.h"
#include "ViewerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace viewer_testing;

TEST(ViewerRefusal, SaysTheReasonOfEveryRefusal) {
    Folder folder("viewer-refusal");
    ASSERT_FALSE(folder.Path().empty());
    // Others may enter: the permission cases run as another user when this is root.
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const refused_files::RefusedFile& c : refused_files::MakeRefusedFiles(folder.Path())) {
        SCOPED_TRACE(c.name);
        const std::string prefix = (c.as_other_user ? refused_files::OtherUserPrefix() : std::string()) +
                                   "env -u DISPLAY -u WAYLAND_DISPLAY timeout 120";
        const ViewerExit run = StartViewer(folder.Path(), c.path, c.name + ".png", prefix);
        EXPECT_EQ(run.status, 1) << run.log;
        const std::size_t reason = run.log.find(c.reason);
        ASSERT_NE(reason, std::string::npos) << run.log;
        // An error line, not one a release viewer drops.
        const std::size_t line = run.log.rfind('\n', reason) + 1;
        EXPECT_EQ(run.log.compare(line, 7, "[Error]"), 0) << run.log;
    }
}

}  // namespace
