/*
 * Tests BatchViewModel end to end on real files: opening dropped paths into rows, correcting them
 * on worker threads, naming and placing outputs, cancelling, and a drop with nothing to do. The
 * model is built with a Post function. OwnerLoop queues whatever the workers post and runs it on
 * the test's thread, and its runUntil is how every test waits for the model. Batch ties the loop,
 * the model and a subscription together, and records whether any notification came from a thread
 * other than the one that built it. DecoderGate replaces the model's decoder so chosen files stop
 * mid-read in the cancel test.
 */
#include "support/decoder_gate.h"
#include "support/temp_dir.h"
#include "workflows/batch_view_model.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace subrook {
namespace {

namespace fs = std::filesystem;
using test::DecoderGate;
using test::readFile;
using test::TempDir;
using test::writeFile;
using State = BatchViewModel::State;
using ::testing::HasSubstr;

// Two cues, 1–3 s and 4–6 s, with nothing to repair, so the output shows only the offset, the
// output name and where the file was placed.
constexpr std::string_view kClean = "1\n00:00:01,000 --> 00:00:03,000\nHello there\n\n"
                                    "2\n00:00:04,000 --> 00:00:06,000\nSee you soon\n";
// The second cue starts before the first ends: one repair, one warning.
constexpr std::string_view kOverlapping = "1\n00:00:01,000 --> 00:00:05,000\nHello there\n\n"
                                          "2\n00:00:04,000 --> 00:00:06,000\nSee you soon\n";

/// The owner's thread of the model: the test's own, running the calls the workers post.
class OwnerLoop {
public:
    // Workers may call the returned function from any thread: it queues the call under the mutex
    // and wakes runUntil. It captures this, so the loop must outlive the model.
    BatchViewModel::Post post() {
        return [this](std::function<void()> call) {
            {
                const std::lock_guard lock(m_mutex);
                m_calls.push_back(std::move(call));
            }
            m_posted.notify_one();
        };
    }

    /// Runs posted calls until `done` holds; false after ten seconds without it.
    template <typename Predicate> bool runUntil(Predicate done) {
        // The deadline is checked once per round, so a batch that never finishes fails the test
        // instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            std::function<void()> call;
            {
                std::unique_lock lock(m_mutex);
                // Woken by a post; a short wait lets `done` see what the workers changed.
                m_posted.wait_for(lock, std::chrono::milliseconds(5),
                                  [this] { return !m_calls.empty(); });
                // The call is taken out of the queue under the lock but run after the lock is
                // released. A call that posts again would otherwise block on the same
                // non-recursive mutex.
                if (!m_calls.empty()) {
                    call = std::move(m_calls.front());
                    m_calls.pop_front();
                }
            }
            if (call) {
                call();
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_calls;
};

// Members are built in declaration order. loop exists before vm receives its Post, and owner is
// recorded before the subscription's callback can read it.
struct Batch {
    OwnerLoop loop;
    BatchViewModel vm{loop.post()};
    std::thread::id owner = std::this_thread::get_id();
    bool notifiedElsewhere = false;
    // Once any notification arrives from another thread, the flag stays true.
    Subscription subscription = vm.subscribe([this](BatchViewModel::Field) {
        notifiedElsewhere = notifiedElsewhere || std::this_thread::get_id() != owner;
    });

    // Opening also finishes asynchronously, so this waits until the model stops running, not just
    // until open returns.
    bool openAndWait(std::vector<fs::path> inputs) {
        return vm.open(std::move(inputs)) && loop.runUntil([&] { return !vm.isRunning(); });
    }
    // start returns false when the batch is already running or has no rows, as the cancel and
    // empty-folder tests show.
    bool runAndWait(const CorrectionSettings& settings = {}) {
        return vm.start(settings) && loop.runUntil([&] { return vm.isFinished(); });
    }
    std::vector<State> states() const {
        std::vector<State> states;
        for (const BatchViewModel::Row& row : vm.rows()) {
            states.push_back(row.state);
        }
        return states;
    }
};

TEST(BatchViewModel, CorrectsATreeAndFailsOnlyTheBadFilesInTheirRows) {
    TempDir dir;
    const fs::path season = dir / "Season 1";
    fs::create_directories(season / "Extras");
    writeFile(season / "E01.srt", kClean);
    // The length is passed explicitly because the bytes contain NULs, which would otherwise end
    // the string early.
    writeFile(season / "E02.srt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeFile(season / "E03.srt", "");
    writeFile(season / "Extras" / "Trailer.srt", kOverlapping);
    writeFile(season / "notes.txt", "not taken from a folder");
    writeFile(dir / "Poster.txt", "taken: it was named");

    Batch batch;
    batch.vm.setJobs(2);
    ASSERT_TRUE(batch.openAndWait({season, dir / "Poster.txt"}));
    // The walk gives four .srt files, skipping notes.txt, and the named Poster.txt is added.
    // Extras/Trailer.srt sorts after E03.srt because '0' comes before 'x'. Poster.txt comes last
    // because it is the second argument.
    ASSERT_EQ(batch.vm.rows().size(), 5U);
    EXPECT_EQ(batch.states(), std::vector<State>(5, State::waiting));

    CorrectionSettings settings;
    settings.useOffset = true;
    // A 10 s offset: kClean's 1–3 s cue becomes 11–13 s, and kOverlapping's first cue, 1–5 s,
    // becomes 11–15 s with its end unchanged by the overlap repair.
    settings.timeOffset = 10;
    ASSERT_TRUE(batch.runAndWait(settings));

    const auto& rows = batch.vm.rows();
    EXPECT_EQ(rows[0].source, season / "E01.srt");
    EXPECT_EQ(rows[3].source, season / "Extras" / "Trailer.srt");
    EXPECT_EQ(batch.states(), (std::vector<State>{State::corrected, State::failed, State::failed,
                                                  State::corrected, State::failed}));
    EXPECT_THAT(rows[1].reason, HasSubstr("not a text file"));
    EXPECT_THAT(rows[2].reason, HasSubstr("is empty"));
    EXPECT_THAT(rows[4].reason, HasSubstr("only .srt files"));
    for (const auto& row : {rows[1], rows[2], rows[4]}) {
        EXPECT_THAT(row.reason, HasSubstr(row.source.filename().string())) << row.reason;
        EXPECT_TRUE(row.output.empty());
    }
    EXPECT_FALSE(fs::exists(season / "E02_corrected.srt"));
    EXPECT_FALSE(fs::exists(season / "E03_corrected.srt"));

    // The tab's settings applied to every file; each output went beside its source.
    EXPECT_EQ(rows[0].output, season / "E01_corrected.srt");
    EXPECT_THAT(readFile(rows[0].output), HasSubstr("00:00:11,000 --> 00:00:13,000"));
    EXPECT_EQ(rows[3].output, season / "Extras" / "Trailer_corrected.srt");
    EXPECT_THAT(readFile(rows[3].output), HasSubstr("00:00:11,000 --> 00:00:15,000"));
    EXPECT_TRUE(rows[0].report.empty());
    ASSERT_FALSE(rows[3].report.empty());
    for (const auto& entry : rows[3].report) {
        // Each entry's cue index must be below the row's entries count, which is the output's
        // number of cues.
        EXPECT_LT(entry.cue, rows[3].entries) << "numbered by the output's cues";
    }
    EXPECT_EQ(BatchViewModel::detailText(rows[0]), "2 cues · 0 warnings → E01_corrected.srt");

    const std::size_t warnings = rows[3].report.size();
    // Only rows[3] has report entries, so its count is the batch's total. The word is singular
    // only for exactly one warning.
    EXPECT_EQ(batch.vm.summary(), "5 files · 2 corrected · 3 failed · " + std::to_string(warnings) +
                                      (warnings == 1 ? " warning" : " warnings"));
    EXPECT_FALSE(batch.notifiedElsewhere) << "observers must be told on the owner's thread";
}

TEST(BatchViewModel, NumbersCollisionsAndNeverWritesOverAnInput) {
    TempDir dir;
    writeFile(dir / "E.srt", kClean);
    // E.SRT differs from E.srt only in letter case, so both would produce E_corrected.srt, and the
    // second is numbered.
    writeFile(dir / "E.SRT", kClean);
    writeFile(dir / "X.srt", kClean);
    // An earlier output named as an input: it is the user's file now and must stay as it is.
    const std::string handEdited = "1\n00:00:01,000 --> 00:00:02,000\nEdited by hand\n";
    // Because X_corrected.srt is an input, X.srt's output becomes "X_corrected (2).srt", and this
    // file's own output gets a second suffix.
    writeFile(dir / "X_corrected.srt", handEdited);

    Batch batch;
    ASSERT_TRUE(
        batch.openAndWait({dir / "E.srt", dir / "E.SRT", dir / "X.srt", dir / "X_corrected.srt"}));
    ASSERT_TRUE(batch.runAndWait());
    std::vector<std::string> outputs;
    for (const auto& row : batch.vm.rows()) {
        ASSERT_EQ(row.state, State::corrected) << row.reason;
        outputs.push_back(row.output.filename().string());
    }
    EXPECT_EQ(outputs,
              (std::vector<std::string>{"E_corrected.srt", "E_corrected (2).srt",
                                        "X_corrected (2).srt", "X_corrected_corrected.srt"}));
    EXPECT_EQ(readFile(dir / "X_corrected.srt"), handEdited);
}

TEST(BatchViewModel, OutputFolderMirrorsTheDroppedTree) {
    TempDir dir;
    const fs::path show = dir / "Show";
    fs::create_directories(show / "S01");
    fs::create_directories(show / "S02");
    writeFile(show / "S01" / "E01.srt", kClean);
    writeFile(show / "S02" / "E01.srt", kClean);
    const fs::path out = dir / "Delivery";

    Batch batch;
    // chooseOutputFolder takes the queued path as the chosen folder, as the next line checks,
    // without showing a dialog.
    ScriptedFileDialogs dialogs;
    dialogs.queueAnswer(out);
    batch.vm.chooseOutputFolder(dialogs);
    ASSERT_EQ(batch.vm.outputFolder(), out);
    ASSERT_TRUE(batch.openAndWait({show}));
    ASSERT_TRUE(batch.runAndWait());

    // Subfolders are mirrored relative to the dropped Show folder, and nothing is written beside
    // the sources.
    EXPECT_EQ(batch.vm.rows()[0].output, out / "S01" / "E01_corrected.srt");
    EXPECT_EQ(batch.vm.rows()[1].output, out / "S02" / "E01_corrected.srt");
    EXPECT_TRUE(fs::exists(out / "S01" / "E01_corrected.srt"));
    EXPECT_TRUE(fs::exists(out / "S02" / "E01_corrected.srt"));
    EXPECT_FALSE(fs::exists(show / "S01" / "E01_corrected.srt"));
}

TEST(BatchViewModel, CancelStartsNoFurtherFileAndSavesNoneInFlight) {
    TempDir dir;
    for (int i = 1; i <= 6; ++i) {
        writeFile(dir / ("E0" + std::to_string(i) + ".srt"), kClean);
    }
    // Files from the third on wait at a gate once they are being read, so that the cancel
    // lands while two of them are in flight and four have not been started.
    DecoderGate gate;
    // The names compare as strings, so E03.srt through E06.srt are held and E01 and E02 pass
    // straight through.
    const SRTViewModel::Decoder decoder =
        gate.decoder([](const fs::path& file) { return file.filename() >= "E03.srt"; });
    Batch batch;
    batch.vm.setJobs(2);
    batch.vm.setDecoder(decoder);
    ASSERT_TRUE(batch.openAndWait({dir.path()}));
    ASSERT_TRUE(batch.vm.start({}));
    // With two jobs, this holds once E01 and E02 are saved and both workers are stuck at the gate.
    ASSERT_TRUE(batch.loop.runUntil([&] {
        return gate.held() == 2 && batch.vm.rows()[0].state == State::corrected &&
               batch.vm.rows()[1].state == State::corrected;
    }));
    EXPECT_FALSE(batch.vm.start({})) << "a running batch cannot be started again";
    // Cancel comes before the gate opens. The two held reads then finish, but the listing below
    // shows that neither result was saved.
    batch.vm.cancel();
    gate.open();
    ASSERT_TRUE(batch.loop.runUntil([&] { return batch.vm.isFinished(); }));

    EXPECT_EQ(batch.states(),
              (std::vector<State>{State::corrected, State::corrected, State::cancelled,
                                  State::cancelled, State::cancelled, State::cancelled}));
    // No file after the two held ones ever reached the decoder.
    EXPECT_EQ(gate.held(), 2) << "no file may start after the cancel";
    EXPECT_EQ(
        test::listFolder(dir.path()),
        (std::vector<std::string>{"E01.srt", "E01_corrected.srt", "E02.srt", "E02_corrected.srt",
                                  "E03.srt", "E04.srt", "E05.srt", "E06.srt"}));
    // Unlike the first test's summary, this one has a cancelled count.
    EXPECT_EQ(batch.vm.summary(), "6 files · 2 corrected · 0 failed · 4 cancelled · 0 warnings");

    // The same files run again to the end once the batch is started anew.
    ASSERT_TRUE(batch.runAndWait());
    // The gate is still open, so all six files run through the same decoder to the end this time.
    EXPECT_EQ(batch.states(), std::vector<State>(6, State::corrected));
}

TEST(BatchViewModel, AFolderWithoutSubtitlesSaysSo) {
    TempDir dir;
    writeFile(dir / "notes.txt", "no subtitles here");
    Batch batch;
    ASSERT_TRUE(batch.openAndWait({dir.path()}));
    EXPECT_TRUE(batch.vm.rows().empty());
    // A folder with no .srt files yields no rows and this message, and start refuses because there
    // is nothing to run.
    EXPECT_EQ(batch.vm.errorMessage(), "No .srt files found in what was dropped.");
    EXPECT_FALSE(batch.vm.start({}));
}

} // namespace
} // namespace subrook
