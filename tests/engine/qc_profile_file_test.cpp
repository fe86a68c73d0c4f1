#include "engine/qc_profile_file.h"
#include "engine/srt_processor.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace subrook {
namespace {

using test::TempDir;
using test::writeFile;

// "DCP" is accepted although the error text lists the bases in lower case, so base names match
// regardless of case.
TEST(QCProfileFileTest, ReadsWhatDiffersFromItsBase) {
    const ProfileReadResult read = QCProfileFile::parse(R"({
  "name": "Festival",
  "basedOn": "DCP",
  "minDuration": {"seconds": 1.5},
  "maxReadingSpeed": 15,
  "cplWarning": null,
  "frameRate": "25"
})",
                                                        "/home/u/festival.json");
    ASSERT_TRUE(read.profile) << read.error;
    const QCProfile& p = *read.profile;
    // The id is the file's stem, not the "name" field.
    EXPECT_EQ(p.id, "festival");
    EXPECT_EQ(p.name, "Festival");
    EXPECT_EQ(p.file, "/home/u/festival.json");
    EXPECT_EQ(p.minDuration, TimeLimit::seconds(1.5));
    EXPECT_EQ(p.maxReadingSpeed, 15.0);
    // An explicit null clears the warning limit that DCP would otherwise set.
    EXPECT_FALSE(p.cplWarning);
    EXPECT_EQ(p.defaultRate, FrameRate::fps25);
    // The rest comes from DCP.
    EXPECT_EQ(p.minGap, TimeLimit::frames(2));
    EXPECT_EQ(p.cplError, 79);
    EXPECT_TRUE(p.snapToFrames);
    EXPECT_TRUE(p.checksTiming);
}

// A user's profile is held to its limits exactly even when based on Standard, and a longer
// minimum than one second is what a zero duration is repaired to.
TEST(QCProfileFileTest, UserProfileBasedOnStandardChecksTiming) {
    // With neither "name" nor "basedOn", the name falls back to the file stem "long" and the base
    // is Standard.
    const ProfileReadResult read =
        QCProfileFile::parse(R"({"minDuration": {"frames": 30}})", "long.json");
    ASSERT_TRUE(read.profile) << read.error;
    EXPECT_EQ(read.profile->name, "long");
    ProcessingOptions options;
    options.fixSyntax = true;
    options.profile = *read.profile;
    // The first cue has zero duration and the second lasts 0.5 s, below the 1.2 s minimum, so each
    // cue draws one warning.
    const SRTProcessor::Result result = SRTProcessor::process(
        {Subtitle{1, 10.0, 10.0, {"A"}}, Subtitle{2, 20.0, 20.5, {"B"}}}, options);
    ASSERT_EQ(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0].message(), "Zero/negative duration \u2014 set to 30 frames");
    EXPECT_EQ(result.warnings[1].message(), "Duration < 30 frames \u2014 extended");
    // 10.0 s plus 30 frames / 25 fps = 10.0 + 1.2 = 11.2 s, so the zero-length cue is repaired to
    // the profile's minimum rather than one second.
    EXPECT_DOUBLE_EQ(result.subtitles[0].endTime, 11.2); // 30 frames at 25 fps
}

TEST(QCProfileFileTest, BadFilesNameFileLineAndField) {
    const struct {
        const char* name;
        const char* json;
        const char* error;
    } cases[] = {
        {"a typo", "{\n  \"name\": \"Lab\",\n  \"maxLine\": 2\n}",
         "lab.json, line 3: unknown field \"maxLine\" (did you mean \"maxLines\"?)"},
        {"an unknown field", "{\"colour\": \"red\"}", "lab.json, line 1: unknown field \"colour\""},
        {"a wrong type", "{\n\"maxLines\": \"two\"}",
         "lab.json, line 2: field \"maxLines\" must be a whole number from 1 to 99, or null"},
        {"a unit typo inside a duration", "{\n\"minGap\": {\n  \"frame\": 2\n}}",
         "lab.json, line 3: unknown unit \"frame\" in \"minGap\": use \"frames\" or \"seconds\""},
        {"a duration as a number", "{\"minDuration\": 0.5}",
         "lab.json, line 1: field \"minDuration\" must be {\"frames\": N} or {\"seconds\": S}"},
        {"negative frames", "{\"minGap\": {\"frames\": -1}}",
         "lab.json, line 1: \"frames\" of \"minGap\" must be a whole number from 0 to 100000"},
        {"an unknown base", "{\n\n\"basedOn\": \"ebu\"}",
         "lab.json, line 3: field \"basedOn\" must be \"standard\", \"dcp\" or \"streaming\""},
        {"an unknown rate", "{\"frameRate\": \"23.98\"}",
         "lab.json, line 1: field \"frameRate\" must be one of \"23.976\", \"24\", \"25\", "
         "\"29.97\", \"30\", \"48\", \"50\", \"59.94\", \"60\""},
        {"an error limit below the warning", "{\"cplWarning\": 60,\n\"cplError\": 50}",
         "lab.json, line 2: field \"cplError\" must not be below \"cplWarning\""},
        {"not an object", "[1, 2]",
         "lab.json, line 1: a profile is a JSON object: { \"name\": … }"},
        {"an empty name", "{\"name\": \" \"}",
         "lab.json, line 1: field \"name\" must be a text that is not empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileReadResult read = QCProfileFile::parse(c.json, "lab.json");
        EXPECT_FALSE(read.profile);
        EXPECT_EQ(read.error, c.error);
    }
    // Nesting a hundred thousand deep is read without recursion and refused like any array.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(QCProfileFile::parse(deep, "deep.json").error,
              "deep.json, line 1: a profile is a JSON object: { \"name\": … }");
    // Broken JSON: the line of the fault and what the reader expected there.
    const ProfileReadResult broken =
        QCProfileFile::parse("{\n  \"name\": \"Lab\",\n}\n", "lab.json");
    EXPECT_FALSE(broken.profile);
    // Only the prefix is checked, because the rest comes from the JSON reader's own message.
    EXPECT_TRUE(broken.error.starts_with("lab.json, line 3: not valid JSON: ")) << broken.error;
}

// These tests change the process environment, so SetUp records both variables and TearDown puts
// them back for later tests.
class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An absent variable is stored as nullopt, so that TearDown unsets it instead of
            // setting it to an empty text.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(UserFolderTest, XdgConfigHomeThenHome) {
    setenv("XDG_CONFIG_HOME", "/x/config", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(QCProfileFile::userFolder(), std::filesystem::path("/x/config/subrook/profiles"));
    setenv("XDG_CONFIG_HOME", "relative", 1); // the XDG rules ignore a relative folder
    EXPECT_EQ(QCProfileFile::userFolder(),
              std::filesystem::path("/home/u/.config/subrook/profiles"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(QCProfileFile::userFolder(),
              std::filesystem::path("/home/u/.config/subrook/profiles"));
    unsetenv("HOME");
    // Without either variable there is no folder, and the optional is empty.
    EXPECT_FALSE(QCProfileFile::userFolder());
}

TEST(QCProfileFileTest, FolderAndCommandLineNames) {
    TempDir dir;
    writeFile(dir / "b_lab.json", R"({"name": "Lab", "maxLines": 3})");
    // The ".JSON" extension is still read, so extensions match regardless of case. This file fails
    // on the typo and lands in errors, while notes.txt is skipped.
    writeFile(dir / "a_broken.JSON", "{\"maxLine\": 3}");
    writeFile(dir / "notes.txt", "not a profile");

    const QCProfileFile::Folder folder = QCProfileFile::readFolder(dir.path());
    ASSERT_EQ(folder.profiles.size(), 1u);
    EXPECT_EQ(folder.profiles[0].name, "Lab");
    ASSERT_EQ(folder.errors.size(), 1u);
    EXPECT_EQ(folder.errors[0], (dir / "a_broken.JSON").string() +
                                    ", line 1: unknown field \"maxLine\" (did you mean "
                                    "\"maxLines\"?)");
    // A folder that does not exist yields neither profiles nor errors.
    EXPECT_TRUE(QCProfileFile::readFolder(dir / "missing").profiles.empty());
    EXPECT_TRUE(QCProfileFile::readFolder(dir / "missing").errors.empty());

    EXPECT_EQ(QCProfileFile::resolve("DCP", dir.path()).profile, QCProfile::dcp());
    // Folder profiles are found by file stem regardless of case. The profile's name "Lab" is not a
    // key, as the failure for "lab" shows.
    EXPECT_EQ(QCProfileFile::resolve("B_LAB", dir.path()).profile->name, "Lab");
    // A path to a .json file works without any folder.
    EXPECT_EQ(QCProfileFile::resolve((dir / "b_lab.json").string(), std::nullopt).profile->name,
              "Lab");
    EXPECT_EQ(QCProfileFile::resolve("lab", dir.path()).error,
              "unknown profile \"lab\": use standard, dcp, streaming, a profile in " +
                  dir.path().string() + " or a .json file");
    EXPECT_EQ(QCProfileFile::resolve((dir / "none.json").string(), std::nullopt).error,
              (dir / "none.json").string() + ": no such file");
}

} // namespace
} // namespace subrook
