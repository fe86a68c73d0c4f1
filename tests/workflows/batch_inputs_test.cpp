/*
 * Tests planBatch and OutputNames against real files and folders made in a fresh temporary folder.
 * planBatch takes the arguments, an input kind, a flag that allows walking folders and an optional
 * output folder, and returns a BatchPlan: inputs that each carry a source, an output folder and a
 * folder error, plus an argument error. The sources helper turns a plan into short relative paths,
 * so each expectation reads as a list. The tests cover which files a walk takes and in what order,
 * how output folders mirror the arguments' common root, that claimed output names never repeat,
 * and that an unreadable folder shows up as an input.
 */
#include "support/temp_dir.h"
#include "workflows/batch_inputs.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace subrook {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFile;

// Paths are made relative to base and written with forward slashes, so expectations do not depend
// on the platform's separator. Each input with a folder error gets " !" appended, so one list
// shows both what was planned and what failed.
std::vector<std::string> sources(const BatchPlan& plan, const fs::path& base) {
    std::vector<std::string> names;
    for (const BatchInput& input : plan.inputs) {
        names.push_back(fs::path(input.source).lexically_relative(base).generic_string() +
                        (input.folderError.empty() ? "" : " !"));
    }
    return names;
}

TEST(BatchInputs, WalkingTakesTheRightFilesInPathOrder) {
    TempDir dir;
    const fs::path root = dir / "Show";
    fs::create_directories(root / "S02");
    fs::create_directories(root / "S01");
    fs::create_directories(root / ".cache");
    fs::create_directories(root / "Cut.fcpxmld");
    // The walk must drop several of these: the dot-prefixed "._E01.srt", anything under the hidden
    // .cache folder, the .txt file, E01_corrected.srt beside its own source, and, for .srt,
    // everything that is not .srt.
    for (const char* name : {"S02/E01.srt", "S01/E02.SRT", "S01/E01.srt", "S01/E01_corrected.srt",
                             "S01/Lone_corrected.srt", "S01/._E01.srt", ".cache/E09.srt",
                             "S01/E01.txt", "A.fcpxml", "Cut.fcpxmld/Info.fcpxml"}) {
        writeFile(root / name, "x");
    }
    // The link points back at root, and the expected list below has no entry under S01/loop.
    fs::create_directory_symlink(root, root / "S01" / "loop"); // would walk forever

    // The third argument allows walking; without it, a folder yields no inputs, as the last case
    // shows. S01 comes before S02 even though S02 was created first, and E02.SRT is taken despite
    // its upper-case extension.
    const BatchPlan srt = planBatch({root.string()}, InputKind::srt, true, std::nullopt);
    EXPECT_EQ(srt.argumentError, "");
    // E01_corrected.srt is an earlier run's output beside its source; Lone_corrected.srt has
    // no source beside it and is somebody's file.
    EXPECT_EQ(sources(srt, root),
              (std::vector<std::string>{"S01/E01.srt", "S01/E02.SRT", "S01/Lone_corrected.srt",
                                        "S02/E01.srt"}));
    // With no output folder given, inputs[3], which is S02/E01.srt, writes beside its own source.
    EXPECT_EQ(fs::path(srt.inputs[3].outputFolder), root / "S02"); // beside its source

    const BatchPlan fcpxml = planBatch({root.string()}, InputKind::fcpxml, true, std::nullopt);
    // The .fcpxmld bundle is taken as one input, and the Info.fcpxml inside it is not listed on
    // its own.
    EXPECT_EQ(sources(fcpxml, root), (std::vector<std::string>{"A.fcpxml", "Cut.fcpxmld"}));

    // Named files are always taken, also missing ones and other extensions.
    const BatchPlan named =
        planBatch({(root / "S01/E01.txt").string(), (dir / "gone.srt").string()}, InputKind::srt,
                  false, std::nullopt);
    // Relative to dir rather than root, because gone.srt lies outside root.
    EXPECT_EQ(sources(named, dir.path()),
              (std::vector<std::string>{"Show/S01/E01.txt", "gone.srt"}));

    const BatchPlan unwalked = planBatch({root.string()}, InputKind::srt, false, std::nullopt);
    EXPECT_TRUE(unwalked.inputs.empty());
    EXPECT_NE(unwalked.argumentError.find("add -r"), std::string::npos);
}

TEST(BatchInputs, OutputFoldersMirrorTheCommonRoot) {
    TempDir dir;
    for (const char* name : {"a/x/1.srt", "a/y/2.srt", "a/3.srt"}) {
        fs::create_directories((dir / name).parent_path());
        writeFile(dir / name, "x");
    }
    const fs::path out = dir / "out";
    struct Case {
        std::vector<std::string> args;
        std::vector<fs::path> folders;
    };
    // Worked example for the first case: the common root of a/x/1.srt and a/y/2.srt is a, so the
    // outputs go to out/x and out/y. Naming the folder a lists a/3.srt first, because '3' sorts
    // before 'x'. A single file is its own root, so its output goes to out. A trailing slash on
    // a/x/ does not change that the common root with a/3.srt is a.
    const Case cases[] = {
        {{(dir / "a/x/1.srt").string(), (dir / "a/y/2.srt").string()}, {out / "x", out / "y"}},
        {{(dir / "a").string()}, {out, out / "x", out / "y"}},
        {{(dir / "a/x/1.srt").string()}, {out}},
        {{(dir / "a/x/").string(), (dir / "a/3.srt").string()}, {out / "x", out}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const BatchPlan plan = planBatch(c.args, InputKind::srt, true, out);
        std::vector<fs::path> folders;
        for (const BatchInput& input : plan.inputs) {
            folders.push_back(fs::path(input.outputFolder));
        }
        EXPECT_EQ(folders, c.folders);
    }
}

// A season of hundreds of names grows the table of taken names many times over; none may be
// lost on the way, or a later episode would overwrite an earlier one.
TEST(BatchInputs, OutputNamesStayDistinctThroughAWholeSeason) {
    TempDir dir;
    OutputNames names;
    names.protect(dir / "Show_corrected.srt"); // an input that looks like an output
    EXPECT_EQ(names.claim(dir.path(), "Show_corrected.srt").filename(), "Show_corrected (2).srt");
    // Each round claims two names, so the table ends up holding 1400 claimed names plus the
    // protected one.
    for (int i = 0; i < 700; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        EXPECT_EQ(names.claim(dir.path(), "E" + n + "_corrected.srt").filename(),
                  "E" + n + "_corrected.srt");
        // Another case of the same name is the same file on a case-insensitive disk.
        EXPECT_EQ(names.claim(dir.path(), "e" + n + "_CORRECTED.srt").filename(),
                  "e" + n + "_CORRECTED (2).srt");
    }
    // Names are tracked per folder: E1_corrected.srt was taken in dir, but it is still free in
    // dir/other, and the full path comes back unchanged.
    EXPECT_EQ(names.claim(dir / "other", "E1_corrected.srt"), dir / "other" / "E1_corrected.srt");
}

TEST(BatchInputs, AFolderThatCannotBeReadIsAFailedInputNotASilentGap) {
    TempDir dir;
    fs::create_directories(dir / "S" / "locked");
    writeFile(dir / "S" / "a.srt", "x");
    fs::permissions(dir / "S" / "locked", fs::perms::none);
    // A root user can read the folder despite its permissions. Access is restored before skipping
    // so that TempDir can remove the folder.
    if (::geteuid() == 0) {
        fs::permissions(dir / "S" / "locked", fs::perms::owner_all);
        GTEST_SKIP() << "root reads every folder";
    }
    const BatchPlan plan = planBatch({(dir / "S").string()}, InputKind::srt, true, std::nullopt);
    // Access is restored right after planning, so the folder can be removed whatever the
    // expectations find.
    fs::permissions(dir / "S" / "locked", fs::perms::owner_all);
    EXPECT_EQ(sources(plan, dir / "S"), (std::vector<std::string>{"a.srt", "locked !"}));
}

} // namespace
} // namespace subrook
