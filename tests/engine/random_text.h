/*
 * Generates random but valid UTF-8 strings for the randomized agreement tests. Each call joins a
 * random number of pieces, each drawn uniformly from a fixed list. The caller's Mersenne Twister
 * drives both the count and the choices, so a fixed seed gives the same sequence of texts with the
 * same standard library.
 */
#pragma once

#include <random>
#include <string>
#include <vector>

namespace subrook::testing {

/// Valid UTF-8 text built from pieces that stress the line rules: tag and entity fragments,
/// braces, placeholder characters, runs of spaces, controls, combining marks, regional
/// indicators, emoji with ZWJ, Hangul jamo, a Prepend character, CR and LF.
inline std::string randomText(std::mt19937& rng, std::size_t maxPieces) {
    static const std::vector<std::string> kPieces = {"a",
                                                     "b",
                                                     "word",
                                                     " ",
                                                     " ",
                                                     "  ",
                                                     "<",
                                                     ">",
                                                     "/",
                                                     "i",
                                                     "I",
                                                     "<i>",
                                                     "</i>",
                                                     "<I>",
                                                     "</I>",
                                                     "<b>",
                                                     "{",
                                                     "}",
                                                     "{\\an8}",
                                                     "&",
                                                     "amp;",
                                                     "&lt;",
                                                     "&gt;",
                                                     "&nbsp;",
                                                     "&amp;",
                                                     "\u00A7",
                                                     "O",
                                                     "C",
                                                     "\u00A7O\u00A7",
                                                     "\\N",
                                                     "\\h",
                                                     "\\",
                                                     "3",
                                                     "\t",
                                                     "\x01",
                                                     "\u00A0",
                                                     "\u0301",
                                                     "\u00E9",
                                                     "\U0001F1EB",
                                                     "\U0001F1F7",
                                                     "\u200D",
                                                     "\U0001F468",
                                                     "\U0001F469",
                                                     "\r",
                                                     "\n",
                                                     "\u0600",
                                                     "\u1100",
                                                     "\u1161",
                                                     "\u11A8",
                                                     "\u2026",
                                                     "\u0E33",
                                                     "\u3000"};
    // The bounds are inclusive: maxPieces 8 gives 0 to 8 pieces, so the text can be empty.
    std::uniform_int_distribution<std::size_t> count(0, maxPieces);
    // Minus one because the upper bound is inclusive. The list is never empty, so the subtraction
    // cannot wrap.
    std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
    std::string text;
    // The count is drawn once and then counted down, with one piece appended per step.
    for (std::size_t n = count(rng); n > 0; --n) {
        text += kPieces[pick(rng)];
    }
    return text;
}

} // namespace subrook::testing
