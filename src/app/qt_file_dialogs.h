#pragma once

#include "workflows/file_dialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

namespace subrook {

/// An open dialog that can also answer with a document bundle (a folder with one of
/// `bundleExtensions`, such as .fcpxmld): a selected bundle is taken by the Open button and a
/// double-clicked one opens instead of being stepped into. Without bundle extensions it is a
/// plain dialog for one existing file.
class BundleAwareFileDialog : public QFileDialog {
    Q_OBJECT
public:
    BundleAwareFileDialog(QWidget* parent, std::vector<std::string> bundleExtensions);

    /// The answer once the dialog was accepted: a bundle or the selected file.
    std::optional<std::filesystem::path> chosenPath() const;

public slots:
    void accept() override;

private:
    bool isBundle(const QString& path) const;

    std::vector<std::string> m_bundleExtensions;
    QString m_currentBundle;
    QString m_chosenBundle;
};

/// The workflows' panels as Qt file dialogs, modal to one window.
class QtFileDialogs : public FileDialogs {
public:
    /// `window` is the window the dialogs block; it may be null (application-modal).
    explicit QtFileDialogs(QWidget* window);

    std::optional<std::filesystem::path>
    chooseFileToOpen(const std::vector<std::string>& allowedExtensions) override;
    std::vector<std::filesystem::path>
    chooseFilesToOpen(const std::vector<std::string>& allowedExtensions) override;
    std::optional<std::filesystem::path>
    chooseSaveLocation(const std::vector<std::string>& allowedExtensions,
                       const std::string& proposedName) override;
    std::optional<std::filesystem::path> chooseFolder(const std::string& prompt) override;

    /// The folder the next dialog opens in (the current file's); without one, the folder of
    /// the last file chosen in any dialog, kept between runs.
    void setStartFolder(const QString& folder) { m_startFolder = folder; }

    /// The name filter shown for `allowedExtensions`, e.g. "SRT subtitles (*.srt *.SRT)".
    static QString nameFilter(const std::vector<std::string>& allowedExtensions);
    /// Whether `extensions` name a document that is a folder on disk (an .fcpxmld bundle).
    static bool includesBundle(const std::vector<std::string>& extensions);

private:
    void prepare(QFileDialog& dialog) const;
    static void remember(const std::optional<std::filesystem::path>& chosen);

    QPointer<QWidget> m_window;
    QString m_startFolder;
};

} // namespace subrook
