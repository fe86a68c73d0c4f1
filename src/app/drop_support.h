#pragma once

#include <filesystem>
#include <functional>
#include <optional>

class QMimeData;
class QObject;

namespace subrook {

/// Whether a drag carries a local file URL, the only kind of item the drop targets take.
bool carriesFileUrl(const QMimeData* mime);

/// The path of the first item of a drop when it is a local file URL. Further items are ignored on
/// purpose: a drop loads one document.
std::optional<std::filesystem::path> firstDroppedFile(const QMimeData* mime);

/// Takes the first dropped file when `accepts` agrees and calls `load` with it from the event loop
/// (queued on `context`'s thread), never inside the drop event itself: a load can take a while
/// and the dragging application should not wait for it. Nothing is called when `context` is gone
/// by then. Returns whether a load was scheduled.
bool scheduleDroppedFile(const QMimeData* mime, QObject* context,
                         const std::function<bool(const std::filesystem::path&)>& accepts,
                         std::function<void(const std::filesystem::path&)> load);

} // namespace subrook
