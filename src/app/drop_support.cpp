/*
 * Reads local file paths out of drag-and-drop data and hands the first of them to a loader after
 * the drop event has finished.
 */
#include "app/drop_support.h"

#include "app/qt_convert.h"

#include <QMetaObject>
#include <QMimeData>
#include <QUrl>
#include <utility>

namespace subrook {

bool carriesFileUrl(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = mime->urls();
    // Only the first URL is checked, so a drag whose first item is remote reports false even when
    // later items are local.
    return !urls.isEmpty() && urls.front().isLocalFile();
}

std::optional<std::filesystem::path> firstDroppedFile(const QMimeData* mime) {
    if (!carriesFileUrl(mime)) {
        return std::nullopt;
    }
    const QString local = mime->urls().front().toLocalFile();
    // An empty local path is treated the same as no file at all.
    if (local.isEmpty()) {
        return std::nullopt;
    }
    return toPath(local);
}

std::vector<std::filesystem::path> droppedFiles(const QMimeData* mime) {
    std::vector<std::filesystem::path> files;
    if (mime == nullptr || !mime->hasUrls()) {
        return files;
    }
    // Unlike carriesFileUrl, this scans every URL, so a drag that starts with a remote item still
    // yields the local files after it.
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            files.push_back(toPath(url.toLocalFile()));
        }
    }
    return files;
}

bool scheduleDroppedFile(const QMimeData* mime, QObject* context,
                         const std::function<bool(const std::filesystem::path&)>& accepts,
                         std::function<void(const std::filesystem::path&)> load) {
    std::optional<std::filesystem::path> file = firstDroppedFile(mime);
    if (!file || !accepts(*file)) {
        return false;
    }
    // The lambda owns moved copies of load and the path, so the queued call never reads the mime
    // data after the drop event returns.
    QMetaObject::invokeMethod(
        context, [load = std::move(load), path = std::move(*file)] { load(path); },
        Qt::QueuedConnection);
    return true;
}

} // namespace subrook
