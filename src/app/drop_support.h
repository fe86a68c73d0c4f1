#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QMimeData;
class QObject;

namespace subrook {

/// Whether a drag carries a local file URL, the only kind of item the drop targets take.
bool carriesFileUrl(const QMimeData* mime);

/// The path of the first item of a drop when it is a local file URL. Further items are ignored on
/// purpose: a drop onto a document pane loads one document (the corrector tab sends a drop of
/// several items to its batch before the pane sees it).
std::optional<std::filesystem::path> firstDroppedFile(const QMimeData* mime);

/// Every local file (or folder) of a drag, in the order dragged; items that are not local files
/// are left out.
std::vector<std::filesystem::path> droppedFiles(const QMimeData* mime);

/// Takes the first dropped file when `accepts` agrees and calls `load` with it from the event loop
/// (queued on `context`'s thread), never inside the drop event itself: a load can take a while
/// and the dragging application should not wait for it. Nothing is called when `context` is gone
/// by then. Returns whether a load was scheduled.
bool scheduleDroppedFile(const QMimeData* mime, QObject* context,
                         const std::function<bool(const std::filesystem::path&)>& accepts,
                         std::function<void(const std::filesystem::path&)> load);

} // namespace subrook
