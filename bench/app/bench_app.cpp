// What the window adds to a run on a 100 000-cue file: showing the input text in a pane, a whole
// Correct SRT run driven through the tab (load, correct, show the text, the cues, the report
// and the timeline), and one cue edited by hand. Runs on the offscreen platform.
#include "app/content_view.h"
#include "app/preview_pane.h"
#include "app/srt_corrector_view.h"
#include "app/text_view.h"
#include "srt_generator.h"
#include "workflows/file_dialogs.h"
#include "workflows/srt_view_model.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCues = 100000;

const std::string& text() {
    static const std::string generated = subrook::bench::generateSrt(kCues, 2024);
    return generated;
}

const std::filesystem::path& file() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / "subrook-bench-app-100k.srt";
        std::ofstream(p, std::ios::binary) << text();
        return p;
    }();
    return path;
}

// Lets the widgets lay out and paint what became visible.
void paint(QWidget& widget) {
    QCoreApplication::processEvents();
    widget.repaint();
}

void BM_PaneShowsText(benchmark::State& state) {
    subrook::PreviewPane pane(QStringLiteral("Input"));
    pane.resize(560, 700);
    pane.show();
    for (auto _ : state) {
        pane.setText(text());
        paint(*pane.editor()->viewport());
        state.PauseTiming();
        pane.setText(std::string());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cues"] = static_cast<double>(kCues);
    state.counters["MB"] = static_cast<double>(text().size()) / 1e6;
}
BENCHMARK(BM_PaneShowsText)->Unit(benchmark::kMillisecond);

void BM_WholeRunThroughTheTab(benchmark::State& state) {
    subrook::ScriptedFileDialogs dialogs;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<subrook::ContentView>(dialogs);
        view->resize(1120, 780);
        view->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        view->viewModel().handleDrop(file());
        view->viewModel().setDciFormat(subrook::DCIFormat::flat);
        view->viewModel().process();
        paint(*view);
        benchmark::DoNotOptimize(view->viewModel().warnings().size());

        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["cues"] = static_cast<double>(kCues);
}
BENCHMARK(BM_WholeRunThroughTheTab)->Unit(benchmark::kMillisecond);

// The same run without a window, for comparison: what remains is the window's share.
void BM_WholeRunWithoutWindow(benchmark::State& state) {
    subrook::ScriptedFileDialogs dialogs;
    for (auto _ : state) {
        state.PauseTiming();
        auto vm = std::make_unique<subrook::SRTViewModel>(dialogs);
        state.ResumeTiming();

        vm->handleDrop(file());
        vm->setDciFormat(subrook::DCIFormat::flat);
        vm->process();
        benchmark::DoNotOptimize(vm->warnings().size());

        state.PauseTiming();
        vm.reset();
        state.ResumeTiming();
    }
    state.counters["cues"] = static_cast<double>(kCues);
}
BENCHMARK(BM_WholeRunWithoutWindow)->Unit(benchmark::kMillisecond);

// The whole run with the report shown beside the panes, as the user sees it after Process.
void BM_RunWithReportShown(benchmark::State& state) {
    subrook::ScriptedFileDialogs dialogs;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<subrook::ContentView>(dialogs);
        view->resize(1120, 780);
        view->setShowWarnings(true);
        view->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        view->viewModel().handleDrop(file());
        view->viewModel().setDciFormat(subrook::DCIFormat::flat);
        view->viewModel().process();
        paint(*view);
        benchmark::DoNotOptimize(view->viewModel().report().size());

        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["cues"] = static_cast<double>(kCues);
}
BENCHMARK(BM_RunWithReportShown)->Unit(benchmark::kMillisecond);

// One cue edited by hand in the middle of a 100 000-cue file: the cue and its neighbour are
// checked again, the report rows and the timeline follow, and the window repaints.
void BM_EditOneCue(benchmark::State& state) {
    subrook::ScriptedFileDialogs dialogs;
    subrook::ContentView view(dialogs);
    view.resize(1120, 780);
    view.setShowWarnings(true);
    view.show();
    view.viewModel().handleDrop(file());
    view.viewModel().setDciFormat(subrook::DCIFormat::flat);
    view.viewModel().process();
    paint(view);
    const std::size_t middle = view.viewModel().outputCues().size() / 2;
    view.correctorView()->showCue(static_cast<int>(middle));
    paint(view);
    const subrook::Subtitle original = view.viewModel().outputCues()[middle];
    subrook::Subtitle edited = original;
    edited.lines = {"A line typed by hand that reads far too fast for its time",
                    "and a second one"};
    bool flip = false;
    for (auto _ : state) {
        view.viewModel().editCue(middle, flip ? original : edited);
        flip = !flip;
        paint(view);
    }
    state.counters["cues"] = static_cast<double>(view.viewModel().outputCues().size());
    state.counters["findings"] = static_cast<double>(view.viewModel().report().size());
}
BENCHMARK(BM_EditOneCue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
