// FCPXML time values and frame-rate labels on random text and random durations.
//
// Properties: FCPTime::parse always returns a finite number; a plain "N/Ds" built from two
// small integers reads as their quotient; fpsLabel returns a non-empty label for any double.

#include "fcpxml/fcp_time.h"
#include "fcpxml/fcpxml_parser.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

using namespace subrook;
using subrook::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    const auto numerator = fdp.ConsumeIntegral<std::int32_t>();
    const auto denominator = fdp.ConsumeIntegral<std::int32_t>();
    double duration = 0;
    const auto raw = fdp.ConsumeBytes<std::uint8_t>(sizeof duration);
    if (raw.size() == sizeof duration) {
        std::memcpy(&duration, raw.data(), sizeof duration);
    }
    const std::string text = fdp.ConsumeRemainingBytesAsString();

    const double parsed = FCPTime::parse(text);
    check(std::isfinite(parsed), "FCPTime::parse returns a finite number", text);

    const std::string rational =
        std::to_string(numerator) + "/" + std::to_string(denominator) + "s";
    const double expected =
        denominator == 0 ? 0.0 : static_cast<double>(numerator) / static_cast<double>(denominator);
    check(FCPTime::parse(rational) == expected, "N/Ds reads as N divided by D", rational);

    check(!FCPXMLParser::fpsLabel(duration).empty(), "fpsLabel names every rate");
    check(!FCPXMLParser::fpsLabel(parsed).empty(), "fpsLabel names every parsed rate", text);
    return 0;
}
