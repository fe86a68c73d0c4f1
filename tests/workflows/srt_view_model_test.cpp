/*
 * Drives SRTViewModel through its public actions with ScriptedFileDialogs, which answers open and
 * save panels from a queue and records each call, so no window is needed. Tests load files by drop
 * or open, run process and save, then check the status text, the Outcome each action returns and,
 * through FieldLog, the exact order of change notifications. FakeDecoder stands in for the file
 * decoder to script the encoding-hint flow without real files, while other tests push real bytes
 * through the real loader. Loading another file discards the previous output and warnings, so Save
 * cannot write stale cues.
 */
#include "support/temp_dir.h"
#include "workflows/srt_view_model.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace subrook {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
namespace fs = std::filesystem;
using Field = SRTViewModel::Field;
using Kind = ScriptedFileDialogs::Kind;

// The data folder is fixed at build time by SUBROOK_TEST_DATA.
const fs::path kData = fs::path(SUBROOK_TEST_DATA) / "workflows";

// This is the output expected from Episode 01.srt under the default options; several tests compare
// against it.
const std::string kEpisodeOutput = "1\n00:00:01,000 --> 00:00:03,000\nHello there.\n\n"
                                   "2\n00:00:04,000 --> 00:00:06,000\nSecond cue\n";

// Every field change a view model reports, in order.
struct FieldLog {
    // Fields are kept in the order notified, duplicates included, so tests can check both order
    // and count.
    std::vector<Field> fields;
    // The callback captures this, so the FieldLog has to outlive the returned Subscription. Tests
    // keep the Subscription in a local, and resetting it stops the calls.
    Subscription attach(SRTViewModel& vm) {
        return vm.subscribe([this](Field f) { fields.push_back(f); });
    }
};

TEST(SRTViewModel, StartsReadyWithTheDefaultOptions) {
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    EXPECT_EQ(vm.statusMessage(), "Ready");
    EXPECT_FALSE(vm.inputURL());
    EXPECT_EQ(vm.inputText(), "");
    EXPECT_EQ(vm.outputText(), "");
    EXPECT_EQ(vm.entryCount(), 0u);
    EXPECT_TRUE(vm.warnings().empty());
    EXPECT_FALSE(vm.needsEncodingHint());
    EXPECT_EQ(vm.selectedLanguage().rawValue(), "Western European");
    EXPECT_TRUE(vm.fixSyntax());
    EXPECT_FALSE(vm.useOffset());
    EXPECT_EQ(vm.timeOffset(), 0.0);
    EXPECT_FALSE(vm.doFPSConversion());
    EXPECT_EQ(vm.sourceFPS(), FrameRate::fps24);
    EXPECT_EQ(vm.targetFPS(), FrameRate::fps25);
    EXPECT_EQ(vm.dciFormat(), DCIFormat::none);
    EXPECT_EQ(vm.profile(), QCProfile::standard());
}

TEST(SRTViewModel, OpenProcessAndSave) {
    TempDir dir;
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);

    dialogs.queueAnswer(kData / "Episode 01.srt");
    // One answer is queued, so the open panel returns that path instead of being cancelled.
    vm.openFile();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, Kind::open);
    EXPECT_EQ(dialogs.calls()[0].allowedExtensions, std::vector<std::string>{"srt"});
    EXPECT_EQ(vm.statusMessage(), "Loaded: Episode 01.srt");
    EXPECT_EQ(vm.inputURL(), kData / "Episode 01.srt");
    EXPECT_EQ(vm.inputText(), readFile(kData / "Episode 01.srt"));

    vm.process();
    EXPECT_EQ(vm.statusMessage(), "2 entries · No issues");
    EXPECT_EQ(vm.outputText(), kEpisodeOutput);
    EXPECT_EQ(vm.entryCount(), 2u);

    dialogs.queueAnswer(dir / "chosen.srt");
    vm.saveFile();
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls()[1].kind, Kind::save);
    EXPECT_EQ(dialogs.calls()[1].allowedExtensions, std::vector<std::string>{"srt"});
    // The save panel proposes the input's name with "_corrected.srt" in place of its extension.
    EXPECT_EQ(dialogs.calls()[1].proposedName, "Episode 01_corrected.srt");
    EXPECT_EQ(vm.statusMessage(), "Saved: chosen.srt");
    EXPECT_EQ(readFile(dir / "chosen.srt"), kEpisodeOutput); // UTF-8 as is: no byte-order mark
}

// Each action's outcome, for callers that must not read the status text: every path once.
TEST(SRTViewModel, ActionsReportTheirOutcome) {
    using enum SRTViewModel::Outcome;
    TempDir dir;
    writeFile(dir / "notes.txt", "a file, not a folder");
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    struct Step {
        const char* name;
        std::function<SRTViewModel::Outcome()> action;
        SRTViewModel::Outcome outcome;
        const char* status;
    };
    // The steps run in order on one model, so each starts from the state the one before left. A
    // panel with no queued answer counts as cancelled. A retry before any file reports readFailed
    // yet leaves the status at "Ready".
    const Step steps[] = {
        {"open cancelled", [&] { return vm.openFile(); }, cancelled, "Ready"},
        {"retry before any file", [&] { return vm.retryWithEncodingHint(); }, readFailed, "Ready"},
        {"process before any file", [&] { return vm.process(); }, noInput, "No input."},
        {"save before any run", [&] { return vm.saveFile(); }, nothingToSave, "Nothing to save."},
        {"missing file", [&] { return vm.handleDrop(dir / "missing.srt"); }, readFailed,
         "Error reading file."},
        {"file without cues", [&] { return vm.handleDrop(kData / "no_cues.srt"); }, loaded,
         "Loaded: no_cues.srt"},
        {"process without cues", [&] { return vm.process(); }, noSubtitles, "No subtitles found."},
        {"open a file",
         [&] {
             dialogs.queueAnswer(kData / "Episode 01.srt");
             return vm.openFile();
         },
         loaded, "Loaded: Episode 01.srt"},
        {"process", [&] { return vm.process(); }, processed, "2 entries · No issues"},
        {"save cancelled", [&] { return vm.saveFile(); }, cancelled, "2 entries · No issues"},
        {"save into a file",
         [&] {
             // The parent of out.srt is a regular file, so the writer refuses with "Not a
             // directory" and the outcome is saveFailed.
             dialogs.queueAnswer(dir / "notes.txt" / "out.srt");
             return vm.saveFile();
         },
         saveFailed, "Save error: Not a directory"},
        {"save",
         [&] {
             dialogs.queueAnswer(dir / "out.srt");
             return vm.saveFile();
         },
         saved, "Saved: out.srt"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.action(), step.outcome);
        EXPECT_EQ(vm.statusMessage(), step.status);
    }
}

TEST(SRTViewModel, CancelledPanelsChangeNothing) {
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    FieldLog log;
    const Subscription subscription = log.attach(vm);
    // No answer is queued, so the panel is cancelled and no field may change.
    vm.openFile();
    EXPECT_TRUE(log.fields.empty());

    vm.handleDrop(kData / "Episode 01.srt");
    vm.process();
    // The log of the drop and the run is cleared, so only what the cancelled save does is left to
    // check.
    log.fields.clear();
    vm.saveFile();
    EXPECT_EQ(dialogs.calls().back().kind, Kind::save);
    EXPECT_TRUE(log.fields.empty());
    EXPECT_EQ(vm.statusMessage(), "2 entries · No issues");
}

TEST(SRTViewModel, ProcessReportsEntriesAndWarnings) {
    struct Case {
        const char* file;
        const char* status;
        std::size_t warnings;
    };
    // The status says "entries" even for one cue, while the warning count uses the singular.
    const Case cases[] = {
        {"Episode 01.srt", "2 entries · No issues", 0},
        {"zero_duration.srt", "1 entries · 1 warning", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScriptedFileDialogs dialogs;
        SRTViewModel vm(dialogs);
        vm.handleDrop(kData / c.file);
        vm.process();
        EXPECT_EQ(vm.statusMessage(), c.status);
        EXPECT_EQ(vm.warnings().size(), c.warnings);
    }
}

// What the reader repaired or could not read is part of the report, before the pipeline's own.
TEST(SRTViewModel, ReaderWarningsLeadTheReport) {
    TempDir dir;
    // The first timing line has "- >" and is repaired. The arrowless line below it sits inside cue
    // 1's block and cannot be read, so both reader findings carry index 1. Cue 2 starts at 8.5 s,
    // before cue 1's 9 s end.
    writeFile(dir / "near_miss.srt", "1\n00:00:01,000 - > 00:00:09,000\nFirst\n"
                                     "00:00:04,000 00:00:05,000\nLost timing\n\n"
                                     "2\n00:00:08,500 --> 00:00:12,000\nSecond\n");
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    vm.handleDrop(dir / "near_miss.srt");
    vm.process();
    const std::vector<QCWarning>& warnings = vm.warnings();
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_TRUE(warnings[0].message().starts_with("Timing line repaired"));
    EXPECT_EQ(warnings[0].index(), 1);
    EXPECT_TRUE(warnings[1].isCritical());
    EXPECT_TRUE(warnings[1].message().starts_with("CRITICAL: Unreadable timing line"));
    EXPECT_EQ(warnings[1].index(), 1);
    EXPECT_TRUE(warnings[2].message().starts_with("Start shifted")); // the pipeline's
    EXPECT_EQ(vm.statusMessage(), "2 entries \u00B7 3 warnings");
}

TEST(SRTViewModel, WarningCountIsSaidInOneWayForStatusAndButton) {
    const std::pair<std::size_t, const char*> cases[] = {
        {1, "1 warning"}, {2, "2 warnings"}, {0, "0 warnings"}, {12345, "12345 warnings"}};
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(SRTViewModel::warningCountText(count), text);
    }
}

// Output and warnings belong to the file they were made from: once another file is loaded (or
// fails to load) they are gone, so Save can never write one file's cues under another's name.
TEST(SRTViewModel, LoadingAnotherFileDropsTheOutputAndItsWarnings) {
    TempDir dir;
    writeFile(dir / "empty.srt", "");
    // The explicit length of 16 keeps the embedded zero bytes; without it the string would end at
    // the first zero.
    writeFile(dir / "image.srt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);

    // Processing with nothing loaded reports that there is no input.
    vm.process();
    EXPECT_EQ(vm.statusMessage(), "No input.");

    struct Case {
        fs::path file;
        const char* status;
        std::string error;
    };
    const Case cases[] = {
        {kData / "no_cues.srt", "Loaded: no_cues.srt", "“no_cues.srt” contains no subtitles."},
        {dir / "empty.srt", "Loaded: empty.srt", "“empty.srt” is empty."},
        {dir / "image.srt", "Error reading file.",
         "Could not open “image.srt”: it is not a text file."},
        {dir / "missing.srt", "Error reading file.",
         "Could not open “missing.srt”: the file does not exist."},
        {dir.path(), "Error reading file.",
         "Could not open “" + dir.path().filename().string() + "”: it is a folder, not a file."},
        {kData / "Episode 01.srt", "Loaded: Episode 01.srt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        // Each case starts from a processed run with one warning and unsaved output, so the
        // clearing below is visible.
        vm.handleDrop(kData / "zero_duration.srt");
        vm.process();
        ASSERT_EQ(vm.warnings().size(), 1u);
        ASSERT_TRUE(vm.isOutputModified());

        // Whether this load succeeds or fails, the output, cues, warnings and report must be gone,
        // and nothing counts as modified.
        vm.handleDrop(c.file);
        EXPECT_EQ(vm.statusMessage(), c.status);
        EXPECT_EQ(vm.errorMessage(), c.error);
        EXPECT_EQ(vm.outputText(), "");
        EXPECT_TRUE(vm.outputCues().empty());
        EXPECT_TRUE(vm.warnings().empty());
        EXPECT_TRUE(vm.report().empty());
        EXPECT_FALSE(vm.isOutputModified());
        if (c.error.starts_with("Could not open")) {
            EXPECT_EQ(vm.inputText(), ""); // the previous file's text is not processed again
        }
        dialogs.queueAnswer(dir / "out.srt");
        // With no output, save opens no panel, so the queued answer stays unused and no file
        // appears.
        vm.saveFile();
        EXPECT_EQ(vm.statusMessage(), "Nothing to save.");
        EXPECT_FALSE(fs::exists(dir / "out.srt"));
        EXPECT_EQ(dialogs.pendingAnswers(), 1u);
        vm.openFile(); // takes the unused answer (a missing file)
        ASSERT_EQ(dialogs.pendingAnswers(), 0u);
    }
    // Once the loop ends, a normal file loads and processes as usual, with no error message left
    // over.
    vm.handleDrop(kData / "Episode 01.srt");
    vm.process();
    EXPECT_EQ(vm.outputText(), kEpisodeOutput);
    EXPECT_TRUE(vm.warnings().empty());
    EXPECT_EQ(vm.errorMessage(), "");
}

TEST(SRTViewModel, UnreadableFileIsRememberedForTheRetry) {
    TempDir dir;
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    vm.handleDrop(kData / "Episode 01.srt");

    for (const fs::path& bad : {dir / "missing.srt", dir.path()}) {
        SCOPED_TRACE(bad.string());
        vm.handleDrop(bad);
        EXPECT_EQ(vm.statusMessage(), "Error reading file.");
        // The path is kept even though the read failed, so a retry targets it. The text is cleared
        // so the earlier file's text is not shown under this name.
        EXPECT_EQ(vm.inputURL(), bad);
        EXPECT_EQ(vm.inputText(), "");
        // A read failure is not an encoding problem, so no hint is asked for.
        EXPECT_FALSE(vm.needsEncodingHint());
    }
}

// Answers automatic detection with `needsHint` for files named "*.legacy" (no real file does
// that: ISO-8859-1 reads every byte) and hinted decoding per language; records what it was asked.
struct FakeDecoder {
    std::vector<std::pair<fs::path, std::string>> hintedCalls;

    SRTViewModel::Decoder make() {
        SRTViewModel::Decoder decoder;
        // Nothing is read here: the result is "auto:" plus the path, so paths under /films need
        // not exist.
        decoder.automatic = [](const fs::path& url) {
            return url.extension() == ".legacy" ? LoadResult::needsHint()
                                                : LoadResult::success("auto:" + url.string());
        };
        // This lambda captures this to record its calls, so the FakeDecoder must outlive the model
        // that holds the decoder.
        decoder.hinted = [this](const fs::path& url, LanguageGroup hint) {
            hintedCalls.emplace_back(url, std::string(hint.rawValue()));
            switch (hint.kind()) {
            case LanguageGroup::japanese:
                return LoadResult::success("japanese text");
            case LanguageGroup::korean:
                return LoadResult::fallback("latin-1 text");
            case LanguageGroup::greek:
                return LoadResult::failed();
            // Every other language, arabic among them, still asks for a hint.
            default:
                return LoadResult::needsHint();
            }
        };
        return decoder;
    }
};

TEST(SRTViewModel, EncodingHintFlow) {
    FakeDecoder fake;
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs, fake.make());

    // The first load succeeds automatically and gives text that the second load must clear.
    vm.handleDrop("/films/first.srt");
    vm.handleDrop("/films/second.legacy");
    EXPECT_TRUE(vm.needsEncodingHint());
    EXPECT_EQ(vm.statusMessage(), "Encoding unknown — select source language and retry.");
    EXPECT_EQ(vm.inputURL(), fs::path("/films/second.legacy"));
    EXPECT_EQ(vm.inputText(), ""); // the first file's text is not shown under the second name

    struct Step {
        LanguageGroup::Case language;
        const char* status;
        bool hintStillNeeded;
        const char* text;
        SRTViewModel::Outcome outcome;
    };
    using enum SRTViewModel::Outcome;
    // Greek fails outright and arabic falls back to needsHint, and both give readFailed with the
    // same status while the hint stays needed. Korean's fallback loads text with a warning, and
    // Japanese loads plainly.
    const Step steps[] = {
        {LanguageGroup::greek, "Still failed — try a different language.", true, "", readFailed},
        {LanguageGroup::arabic, "Still failed — try a different language.", true, "", readFailed},
        {LanguageGroup::korean,
         "⚠️ Could not match encoding for Korean — loaded with ISO Latin-1 fallback. Text "
         "may "
         "be "
         "garbled.",
         false, "latin-1 text", loadedWithFallback},
        {LanguageGroup::japanese, "Loaded with Japanese encoding.", false, "japanese text", loaded},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(LanguageGroup(step.language).rawValue()));
        // Dropping the file again sets needsHint anew after the previous step changed it.
        EXPECT_EQ(vm.handleDrop("/films/second.legacy"), needsHint); // asks for the hint again
        vm.setSelectedLanguage(step.language);
        EXPECT_EQ(vm.retryWithEncodingHint(), step.outcome);
        EXPECT_EQ(vm.statusMessage(), step.status);
        EXPECT_EQ(vm.needsEncodingHint(), step.hintStillNeeded);
        EXPECT_EQ(vm.inputText(), step.text);
        // The retry passed the dropped path and the chosen language to the hinted decoder.
        ASSERT_FALSE(fake.hintedCalls.empty());
        EXPECT_EQ(fake.hintedCalls.back().first, fs::path("/films/second.legacy"));
        EXPECT_EQ(fake.hintedCalls.back().second,
                  std::string(LanguageGroup(step.language).rawValue()));
    }

    // Any successful automatic load clears the flag; a read failure would not.
    vm.handleDrop("/films/second.legacy");
    vm.handleDrop("/films/third.srt");
    EXPECT_FALSE(vm.needsEncodingHint());
    EXPECT_EQ(vm.statusMessage(), "Loaded: third.srt");
}

TEST(SRTViewModel, RetryReadsTheFileAgainFromDisk) {
    TempDir dir;
    fs::copy_file(kData / "not_shift_jis_nor_euc_jp.srt", dir / "latin.srt");
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    // The real decoder is used here, with Japanese preselected for every retry below.
    vm.setSelectedLanguage(LanguageGroup::japanese);

    vm.handleDrop(kData / "Episode 01.srt");
    // A retry works even on a file that loaded automatically: Episode 01 decodes under the
    // Japanese group.
    vm.retryWithEncodingHint();
    EXPECT_EQ(vm.statusMessage(), "Loaded with Japanese encoding.");

    vm.handleDrop(dir / "latin.srt");
    // The file is copied into the temporary folder so it can be deleted below.
    vm.retryWithEncodingHint();
    EXPECT_EQ(vm.statusMessage(),
              "⚠️ Could not match encoding for Japanese — loaded with ISO "
              "Latin-1 fallback. Text may be garbled.");
    // The fallback reads each byte as one ISO-8859-1 character.
    EXPECT_EQ(vm.inputText(), "1\n00:00:01,000 --> 00:00:03,000\nna\u00efve caf\u00e9 \u00ff\n");

    fs::remove(dir / "latin.srt");
    // A retry reads the file again, so with the file gone it fails. Unlike a failed drop, it keeps
    // the text already shown.
    vm.retryWithEncodingHint();
    EXPECT_EQ(vm.statusMessage(), "Still failed — try a different language.");
    EXPECT_EQ(vm.inputText(), "1\n00:00:01,000 --> 00:00:03,000\nna\u00efve caf\u00e9 \u00ff\n");
}

// Real bytes through the real loader: a windows-1251 letter table is beyond what detection
// trusts, the user chooses "Cyrillic" and gets the letters; the picker stays usable after that
// load, and after a right detection too.
TEST(SRTViewModel, ChoosingALanguageDecodesTheFileAgainAfterEveryLoad) {
    TempDir dir;
    // "[Cyrillic] Жж Зз Кк Лл Ыы Чч Щщ Ъъ Юю Яя" in windows-1251, as a media player's test file.
    const std::string table = "[Cyrillic] \xC6\xE6 \xC7\xE7 \xCA\xEA \xCB\xEB \xDB\xFB "
                              "\xD7\xF7 \xD9\xF9 \xDA\xFA \xDE\xFE \xDF\xFF";
    writeFile(dir / "letters.srt", "1\r\n00:00:01,000 --> 00:00:01,500\r\n" + table + "\r\n");
    // "Доброе утро! Как дела?" in windows-1251.
    writeFile(dir / "dialogue.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\n"
                                    "\xC4\xEE\xE1\xF0\xEE\xE5 \xF3\xF2\xF0\xEE! "
                                    "\xCA\xE0\xEA \xE4\xE5\xEB\xE0?\r\n");
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    FieldLog log;
    const Subscription subscription = log.attach(vm);

    EXPECT_EQ(vm.handleDrop(dir / "letters.srt"), SRTViewModel::Outcome::needsHint);
    EXPECT_TRUE(vm.needsEncodingHint());
    // No encoding name is shown while the text is undecoded.
    EXPECT_EQ(vm.inputEncoding(), "");
    // decodeWithLanguage selects the group and decodes the file in one call.
    EXPECT_EQ(vm.decodeWithLanguage(LanguageGroup::cyrillic), SRTViewModel::Outcome::loaded);
    EXPECT_EQ(vm.selectedLanguage(), LanguageGroup::cyrillic);
    EXPECT_EQ(vm.statusMessage(), "Loaded with Cyrillic encoding.");
    EXPECT_FALSE(vm.needsEncodingHint());
    EXPECT_EQ(vm.inputText(), "1\r\n00:00:01,000 --> 00:00:01,500\r\n"
                              "[Cyrillic] Жж Зз Кк Лл Ыы Чч Щщ Ъъ Юю Яя\r\n");
    EXPECT_EQ(vm.inputEncoding(), "windows-1251");

    // A different group at once, and back: the text and the encoding name follow, and the
    // window hears of both.
    log.fields.clear();
    // Switching straight to another group decodes the same bytes again with that group's encoding.
    vm.decodeWithLanguage(LanguageGroup::western);
    EXPECT_EQ(vm.inputEncoding(), "windows-1252");
    EXPECT_EQ(vm.statusMessage(), "Loaded with Western European encoding.");
    EXPECT_NE(vm.inputText().find("[Cyrillic] Ææ Çç"), std::string::npos) << vm.inputText();
    // The four notifications come in this order: language, text, encoding, status.
    EXPECT_EQ(log.fields, (std::vector{Field::selectedLanguage, Field::inputText,
                                       Field::inputEncoding, Field::statusMessage}));
    vm.decodeWithLanguage(LanguageGroup::cyrillic);
    EXPECT_EQ(vm.inputEncoding(), "windows-1251");

    // Detected right: the name shows, and a choice still decodes again.
    EXPECT_EQ(vm.handleDrop(dir / "dialogue.srt"), SRTViewModel::Outcome::loaded);
    EXPECT_EQ(vm.statusMessage(), "Loaded: dialogue.srt");
    EXPECT_EQ(vm.inputEncoding(), "windows-1251");
    EXPECT_NE(vm.inputText().find("Доброе утро! Как дела?"), std::string::npos);
    // Choosing a group after automatic detection still decodes the file again with that group's
    // encoding.
    EXPECT_EQ(vm.decodeWithLanguage(LanguageGroup::central), SRTViewModel::Outcome::loaded);
    EXPECT_EQ(vm.inputEncoding(), "windows-1250");
    EXPECT_NE(vm.inputText().find("Äîáđîĺ"), std::string::npos) << vm.inputText();
}

// A file whose UTF-8 text had been read as windows-1252 and saved again is repaired on load and
// the QC report says so, first, for the whole file.
TEST(SRTViewModel, TextEncodedTwiceIsRepairedAndReported) {
    TempDir dir;
    writeFile(dir / "twice.srt", "1\n00:00:01,000 --> 00:00:03,000\nL'Ã©tÃ© Ã\u00A0 NoÃ«l.\n");
    // once.srt holds the text as a repair should leave it, as a control for the check at the end.
    writeFile(dir / "once.srt", "1\n00:00:01,000 --> 00:00:03,000\nL'été à Noël.\n");
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);

    vm.handleDrop(dir / "twice.srt");
    EXPECT_EQ(vm.inputText(), "1\n00:00:01,000 --> 00:00:03,000\nL'été à Noël.\n");
    // After the repair the text counts as UTF-8.
    EXPECT_EQ(vm.inputEncoding(), "UTF-8");
    vm.process();
    ASSERT_FALSE(vm.warnings().empty());
    // Index 0 marks a finding for the whole file rather than for one cue.
    EXPECT_EQ(vm.warnings().front().index(), 0);
    EXPECT_EQ(vm.warnings().front().message(), SRTViewModel::kRepairedWarning);
    EXPECT_FALSE(vm.warnings().front().isCritical());

    vm.handleDrop(dir / "once.srt");
    vm.process();
    // A file that was encoded only once must not get the repair warning.
    for (const QCWarning& w : vm.warnings()) {
        EXPECT_NE(w.message(), SRTViewModel::kRepairedWarning);
    }
}

TEST(SRTViewModel, RetryWithoutAFileDoesNothingAtAll) {
    FakeDecoder fake;
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs, fake.make());
    FieldLog log;
    const Subscription subscription = log.attach(vm);
    // With no file, a retry must neither notify nor call the hinted decoder.
    vm.retryWithEncodingHint();
    EXPECT_TRUE(log.fields.empty());
    EXPECT_TRUE(fake.hintedCalls.empty());
    EXPECT_EQ(vm.statusMessage(), "Ready");
}

TEST(SRTViewModel, OptionsReachThePipeline) {
    struct Case {
        const char* name;
        std::function<void(SRTViewModel&)> set;
        const char* output;
        // The default file lets most cases leave the file out.
        const char* file = "tagged_ten_to_twelve.srt";
    };
    const Case cases[] = {
        {"defaults", [](SRTViewModel&) {}, "1\n00:00:10,000 --> 00:00:12,000\nTen to twelve.\n"},
        {"no cleaning", [](SRTViewModel& vm) { vm.setFixSyntax(false); },
         "1\n00:00:10,000 --> 00:00:12,000\n<b>Ten</b> to twelve.\n"},
        {"offset",
         [](SRTViewModel& vm) {
             // The offset applies only while useOffset is on; the next case sets the value alone
             // and the times stay as they were.
             vm.setUseOffset(true);
             vm.setTimeOffset(-1.5);
         },
         "1\n00:00:08,500 --> 00:00:10,500\nTen to twelve.\n"},
        {"offset value while switched off", [](SRTViewModel& vm) { vm.setTimeOffset(-1.5); },
         "1\n00:00:10,000 --> 00:00:12,000\nTen to twelve.\n"},
        {"frame rates picked, conversion off",
         [](SRTViewModel& vm) {
             vm.setSourceFPS(FrameRate::fps25);
             vm.setTargetFPS(FrameRate::fps24);
         },
         "1\n00:00:10,000 --> 00:00:12,000\nTen to twelve.\n"},
        {"conversion 25 to 24",
         [](SRTViewModel& vm) {
             vm.setSourceFPS(FrameRate::fps25);
             vm.setTargetFPS(FrameRate::fps24);
             // Converting 25 to 24 stretches times by 25/24: 10 s becomes 10.4167 s, printed as
             // 10,417, and 12 s becomes 12,500.
             vm.setDoFPSConversion(true);
         },
         "1\n00:00:10,417 --> 00:00:12,500\nTen to twelve.\n"},
        {"reflow to DCI flat", [](SRTViewModel& vm) { vm.setDciFormat(DCIFormat::flat); },
         "1\n00:00:10,000 --> 00:00:14,000\nI told you already that\nI never wanted it anyway\n",
         "long_line.srt"},
        {"the Streaming profile reflows to its own 42 characters",
         [](SRTViewModel& vm) { vm.setProfile(QCProfile::streaming()); },
         "1\n00:00:10,000 --> 00:00:14,000\nI told you already that\nI never wanted it anyway\n",
         "long_line.srt"},
        {"no reflow", [](SRTViewModel&) {},
         "1\n00:00:10,000 --> 00:00:14,000\nI told you already that I never wanted it anyway\n",
         "long_line.srt"},
    };
    // Each case gets a fresh model, and its options are set before the drop and the run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFileDialogs dialogs;
        SRTViewModel vm(dialogs);
        c.set(vm);
        vm.handleDrop(kData / c.file);
        vm.process();
        EXPECT_EQ(vm.outputText(), c.output);
    }
}

TEST(SRTViewModel, ProfilesBuiltInAndTheUsersOwn) {
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    FieldLog log;
    const Subscription subscription = log.attach(vm);
    std::vector<std::string> names;
    for (const QCProfile& profile : vm.availableProfiles()) {
        names.push_back(profile.name);
    }
    // The built-in profiles come in this order.
    EXPECT_EQ(names, (std::vector<std::string>{"Standard", "DCP", "Streaming"}));

    EXPECT_TRUE(vm.selectProfile("DCP"));
    // An unknown name returns false and keeps the DCP choice, so only the first select notifies.
    EXPECT_FALSE(vm.selectProfile("lab"));
    EXPECT_EQ(vm.profile().id, "dcp");
    EXPECT_EQ(log.fields, std::vector{Field::profile});
    vm.handleDrop(kData / "Episode 01.srt");
    vm.process();
    ASSERT_FALSE(vm.warnings().empty());
    // DCP's first finding comes from Episode 01's first cue, which starts at 1 s.
    EXPECT_EQ(vm.warnings()[0].message(), "First cue at 1 s \u2014 before 4 s");

    TempDir folder;
    // lab.json builds on the streaming profile; bad.json misspells a field name.
    writeFile(folder / "lab.json", R"({"name": "Lab", "basedOn": "streaming"})");
    writeFile(folder / "bad.json", R"({"maxLine": 2})");
    log.fields.clear();
    vm.loadUserProfiles(folder.path());
    // Reloading notifies only the profile list and the status; the current profile is untouched.
    EXPECT_EQ(log.fields, (std::vector{Field::availableProfiles, Field::statusMessage}));
    ASSERT_EQ(vm.availableProfiles().size(), 4u);
    EXPECT_EQ(vm.availableProfiles()[3].name, "Lab");
    const std::string error = (folder / "bad.json").string() +
                              ", line 1: unknown field \"maxLine\" (did you mean \"maxLines\"?)";
    EXPECT_EQ(vm.profileErrors(), std::vector<std::string>{error});
    EXPECT_EQ(vm.statusMessage(), "Profile not loaded: " + error);
    EXPECT_EQ(vm.profile().id, "dcp"); // the choice stays
    // "LAB" in upper case still finds the user's profile.
    EXPECT_TRUE(vm.selectProfile("LAB"));
    EXPECT_EQ(vm.profile().name, "Lab");
}

TEST(SRTViewModel, SaveStatusTexts) {
    TempDir dir;
    writeFile(dir / "notes.txt", "not a folder");
    fs::create_directory(dir / "folder.srt");

    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    // With no run yet, save shows no panel at all.
    vm.saveFile();
    EXPECT_EQ(vm.statusMessage(), "Nothing to save.");
    EXPECT_TRUE(dialogs.calls().empty()); // no panel for an empty output

    vm.handleDrop(kData / "Episode 01.srt");
    vm.process();
    struct Case {
        fs::path target;
        const char* status;
    };
    const Case cases[] = {
        {dir / "notes.txt" / "out.srt", "Save error: Not a directory"},
        {dir / "folder.srt", "Save error: Is a directory"},
        {dir / "missing" / "out.srt", "Save error: No such file or directory"},
        {dir / "Final Cut.SRT", "Saved: Final Cut.SRT"},
    };
    // The three failures leave notes.txt untouched, and the last save keeps its upper-case ".SRT"
    // as given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        dialogs.queueAnswer(c.target);
        vm.saveFile();
        EXPECT_EQ(vm.statusMessage(), c.status);
    }
    EXPECT_EQ(readFile(dir / "notes.txt"), "not a folder");
    EXPECT_EQ(readFile(dir / "Final Cut.SRT"), kEpisodeOutput);
}

TEST(SRTViewModel, SavingOverALinkKeepsTheLink) {
    TempDir dir;
    writeFile(dir / "master.srt", "old\n");
    fs::create_symlink("master.srt", dir / "link.srt");
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    vm.handleDrop(kData / "Episode 01.srt");
    vm.process();

    // The answer is the link itself; the writer follows it to master.srt and leaves the link in
    // place.
    dialogs.queueAnswer(dir / "link.srt");
    vm.saveFile();
    EXPECT_EQ(vm.statusMessage(), "Saved: link.srt");
    EXPECT_TRUE(fs::is_symlink(dir / "link.srt"));
    EXPECT_EQ(readFile(dir / "master.srt"), kEpisodeOutput);
}

TEST(SRTViewModel, ProposedOutputName) {
    // A trailing .srt in any letter case is dropped and earlier dots stay. A name without an
    // extension simply gets the suffix.
    const std::pair<const char*, const char*> cases[] = {
        {"/films/Episode 01.srt", "Episode 01_corrected.srt"},
        {"Film.en.srt", "Film.en_corrected.srt"},
        {"/films/NOEXTENSION", "NOEXTENSION_corrected.srt"},
        {"/films/Upper.SRT", "Upper_corrected.srt"},
    };
    for (const auto& [input, proposed] : cases) {
        EXPECT_EQ(SRTViewModel::proposedOutputName(input), proposed) << input;
    }
}

TEST(SRTViewModel, AcceptsDropsOfSrtFilesInAnyLetterCase) {
    // Only a final ".srt" extension counts, in any letter case. "/a/.srt" is rejected because
    // std::filesystem treats a name with a leading dot as having no extension.
    const std::pair<const char*, bool> cases[] = {
        {"/a/film.srt", true},   {"/a/FILM.SRT", true}, {"/a/film.Srt", true},
        {"/a/film.txt", false},  {"/a/srt", false},     {"/a/film.srt.txt", false},
        {"/a/film.srtx", false}, {"/a/.srt", false},
    };
    for (const auto& [path, accepted] : cases) {
        EXPECT_EQ(SRTViewModel::acceptsDrop(path), accepted) << path;
    }
}

TEST(SRTViewModel, NotifiesEachRealChangeOnce) {
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    FieldLog log;
    Subscription subscription = log.attach(vm);

    // Values equal to the defaults notify nothing.
    vm.setFixSyntax(true); // unchanged
    vm.setTimeOffset(0.0);
    vm.setSelectedLanguage(LanguageGroup::western);
    vm.setSourceFPS(FrameRate::fps24);
    vm.setDciFormat(DCIFormat::none);
    EXPECT_TRUE(log.fields.empty());

    // Each real change notifies once, in call order.
    vm.setFixSyntax(false);
    vm.setUseOffset(true);
    vm.setTimeOffset(3600.0);
    vm.setDoFPSConversion(true);
    vm.setSourceFPS(FrameRate::fps2997);
    vm.setTargetFPS(FrameRate::fps30);
    vm.setDciFormat(DCIFormat::scope);
    vm.setSelectedLanguage(LanguageGroup::greek);
    EXPECT_EQ(log.fields, (std::vector{Field::fixSyntax, Field::useOffset, Field::timeOffset,
                                       Field::doFPSConversion, Field::sourceFPS, Field::targetFPS,
                                       Field::dciFormat, Field::selectedLanguage}));

    vm.setFixSyntax(true);
    vm.setUseOffset(false);
    vm.setDoFPSConversion(false);
    log.fields.clear();
    // A drop notifies in this order; output and warnings are not listed because both were already
    // empty.
    vm.handleDrop(kData / "Episode 01.srt");
    EXPECT_EQ(log.fields, (std::vector{Field::inputURL, Field::inputText, Field::inputEncoding,
                                       Field::statusMessage}));
    log.fields.clear();
    vm.process();
    EXPECT_EQ(log.fields,
              (std::vector{Field::outputText, Field::outputModified, Field::statusMessage}));

    // The same file again: its text is unchanged, the output of the run before goes.
    log.fields.clear();
    // The path, text and encoding are the same as before, so only the discarded output and the
    // status are reported.
    vm.handleDrop(kData / "Episode 01.srt");
    EXPECT_EQ(log.fields,
              (std::vector{Field::outputText, Field::outputModified, Field::statusMessage}));

    // Warnings are new objects on every run, so a run that has some always reports them.
    vm.handleDrop(kData / "zero_duration.srt");
    vm.process();
    log.fields.clear();
    vm.process();
    // A second identical run reports outputText and warnings again, but not outputModified or the
    // status, which are unchanged.
    EXPECT_EQ(log.fields, (std::vector{Field::outputText, Field::warnings}));

    // After the reset, no further callbacks reach the log.
    subscription.reset();
    log.fields.clear();
    vm.setFixSyntax(false);
    EXPECT_TRUE(log.fields.empty());
}

} // namespace
} // namespace subrook
