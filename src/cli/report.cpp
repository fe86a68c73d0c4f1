#include "cli/report.h"

#include "cli/cli.h"
#include "workflows/safe_file_writer.h"

#include <ostream>

namespace subrook::cli {

Json newReport() {
    return Json{{"version", SUBROOK_VERSION}};
}

bool writeReport(const std::string& destination, const Json& report, Console& console) {
    // Text from a file may hold bytes that are not UTF-8 (a name): they are replaced, not fatal.
    const std::string text = report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    if (destination == "-") {
        console.out << text << std::flush;
        return static_cast<bool>(console.out);
    }
    if (const std::error_code error = SafeFileWriter::write(destination, text)) {
        console.err << "Report error: " << SafeFileWriter::describe(error) << '\n';
        return false;
    }
    return true;
}

} // namespace subrook::cli
