#pragma once

#include "app/qt_convert.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

/// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace subrook::test {

namespace fs = std::filesystem;

/// A file of the project's test data.
inline fs::path testData(const std::string& name) {
    return fs::path(SUBROOK_TEST_DATA) / "app" / name;
}

/// The descendant of `root` with this object name; a missing one fails the test.
template <typename T = QWidget> T& child(const QObject* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::runtime_error(std::string("no child named ") + name);
    }
    return *found;
}

inline QList<QUrl> fileUrls(std::initializer_list<fs::path> files) {
    QList<QUrl> urls;
    for (const fs::path& file : files) {
        urls.append(QUrl::fromLocalFile(toQString(file)));
    }
    return urls;
}

/// Sends a drag entering `target` with `urls`, as the window system delivers it; returns
/// whether the target took the drag.
inline bool dragEnter(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent event(target->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    event.setAccepted(false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

inline void dragLeave(QWidget* target) {
    QDragLeaveEvent event;
    QApplication::sendEvent(target, &event);
}

/// Drags `urls` onto `target` and drops them there, as the window system does (Qt delivers a
/// drop only to the widget that took the drag's entry); returns whether the drop was accepted.
/// What the drop schedules runs only once the event loop turns (see `settle`).
inline bool drop(QWidget* target, const QList<QUrl>& urls) {
    if (!dragEnter(target, urls)) {
        return false;
    }
    QMimeData mime;
    mime.setUrls(urls);
    QDropEvent event(QPointF(target->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton,
                     Qt::NoModifier);
    event.setAccepted(false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

/// Runs the calls queued on the event loop, and deferred deletions.
inline void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

/// A small SRT file without problems: two cues, no warnings when corrected.
inline constexpr std::string_view kCleanSrt = "1\n00:00:01,000 --> 00:00:03,000\nHello there\n\n"
                                              "2\n00:00:04,000 --> 00:00:06,000\nSee you soon\n";

} // namespace subrook::test
