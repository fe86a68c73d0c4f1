#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Extended grapheme clusters (user-perceived characters) of UTF-8 text. Internal to the engine.
namespace subrook::graphemes {

/// True when every byte of `text` is below 0x80.
bool isAscii(std::string_view text);

/// Number of extended grapheme clusters in `text`. Bytes that are not valid UTF-8 count as
/// U+FFFD replacement characters.
std::size_t count(std::string_view text);

/// Replaces `out` by the cluster boundaries of `text` as byte offsets in ascending order: 0, every
/// boundary inside, and text.size(). Empty for empty text.
void boundaries(std::string_view text, std::vector<std::size_t>& out);

/// True when every scalar value of `text` (valid UTF-8) is a cluster of its own, except that LF
/// joins a CR before it: no scalar is a combining mark, joiner, Prepend character, regional
/// indicator or Hangul jamo. Latin, Greek, Cyrillic and CJK text without combining marks is.
bool scalarsAreClusters(std::string_view text);
/// The number of scalar values of `text` when scalarsAreClusters holds, else nothing.
std::optional<std::size_t> scalarCountIfClusters(std::string_view text);

/// True when the scalar value has Grapheme_Cluster_Break=Prepend: it joins whatever follows it
/// (other than a control character) into one cluster.
bool isPrepend(char32_t c);

} // namespace subrook::graphemes
