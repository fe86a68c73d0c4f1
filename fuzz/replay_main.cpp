// Replays inputs through a fuzz target without libFuzzer, so its seed corpus runs as an ordinary
// test in the g++ build and a crash reproducer can be run under a debugger:
//
//   fuzz_NAME [--suffix=.EXT] PATH...
//
// A file is run as it is; a folder's files are run in name order, all of its subfolders
// included, keeping only names that end in .EXT when --suffix is given. A broken property aborts
// the process as it does under libFuzzer. Paths that cannot be read, or that together hold no
// input at all, fail the run: a replay that silently ran nothing would prove nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool readFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Adds the inputs found at `path` to `inputs`; false when the path cannot be read.
bool collect(const fs::path& path, std::string_view suffix, std::vector<fs::path>& inputs) {
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        inputs.push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error)) {
        return false;
    }
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) &&
            (suffix.empty() || endsWith(it->path().filename().string(), suffix))) {
            found.push_back(it->path());
        }
    }
    if (error) {
        return false;
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string_view suffix;
    std::vector<fs::path> inputs;
    bool readable = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--suffix=")) {
            suffix = arg.substr(9);
        } else if (!collect(arg, suffix, inputs)) {
            std::fprintf(stderr, "replay: cannot read %s\n", argv[i]);
            readable = false;
        }
    }
    if (!readable) {
        return 1;
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs (usage: %s [--suffix=.EXT] FILE|FOLDER...)\n",
                     argc > 0 ? argv[0] : "fuzz_target");
        return 1;
    }

    std::string bytes;
    for (const fs::path& input : inputs) {
        if (!readFile(input, bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
            return 1;
        }
        // Printed before the run, so the input that aborts is the last one named.
        std::printf("replay: %s (%zu bytes)\n", input.c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu inputs, all properties held\n", inputs.size());
    return 0;
}
