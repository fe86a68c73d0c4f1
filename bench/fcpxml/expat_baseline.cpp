/*
 * Implements the baseline reader: expat with handlers that only count start tags, fed 64 KiB
 * chunks from a C file. The file and the expat parser are held by unique_ptr with custom deleters,
 * so every early -1 return closes and frees both. Element counting goes through the user-data
 * pointer to a local counter, which is returned once the final chunk parses without error.
 */
#include "expat_baseline.h"

#include <cstdio>
#include <expat.h>
#include <memory>

namespace subrook::bench {

namespace {

// Bytes requested from expat's buffer per read.
constexpr int kChunkSize = 64 * 1024;

// Counting elements keeps the callbacks from being nothing at all while costing next to nothing;
// the caption parser pays at least this much to track depth.
void XMLCALL onStart(void* data, const XML_Char*, const XML_Char**) {
    ++*static_cast<std::int64_t*>(data);
}
void XMLCALL onEnd(void*, const XML_Char*) {}
void XMLCALL onCharacters(void*, const XML_Char*, int) {}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct ExpatFree {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

std::int64_t readWithEmptyCallbacks(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        return -1;
    }
    std::unique_ptr<XML_ParserStruct, ExpatFree> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        return -1;
    }
    std::int64_t elements = 0;
    XML_SetUserData(parser.get(), &elements);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onCharacters);
    // External parameter entities are never read, so only the file's own bytes are parsed.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    for (;;) {
        // Reading straight into expat's own buffer lets XML_ParseBuffer parse without copying the
        // chunk.
        void* buffer = XML_GetBuffer(parser.get(), kChunkSize);
        if (!buffer) {
            return -1;
        }
        const std::size_t count = std::fread(buffer, 1, kChunkSize, in.get());
        if (std::ferror(in.get())) {
            return -1;
        }
        // A short read marks the end. A file whose size is an exact multiple of 64 KiB reads full
        // chunks, then 0 bytes, which is passed as an empty final buffer.
        const bool last = count < static_cast<std::size_t>(kChunkSize);
        if (XML_ParseBuffer(parser.get(), static_cast<int>(count), last) != XML_STATUS_OK) {
            return -1;
        }
        if (last) {
            return elements;
        }
    }
}

} // namespace subrook::bench
