/*
 * Answers the workflows' requests for files to open, a place to save and a folder through Qt file
 * dialogs. Every dialog starts in the explicit start folder or else in the folder stored under
 * "lastFolder", and open and save choices store the chosen file's folder there again. When the
 * allowed extensions include the "fcpxmld" bundle, opening one file uses BundleAwareFileDialog,
 * which takes folders with a bundle suffix as answers: naming one, selecting one or stepping into
 * one accepts the dialog, and chosenPath then gives that folder in place of the selected file.
 * Opening several files with bundles allowed is left to the FileDialogs base.
 */
#include "app/qt_file_dialogs.h"

#include "app/qt_convert.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace subrook {
namespace {

// The first selected file, or nothing when the dialog selected none or an empty name.
std::optional<std::filesystem::path> firstSelected(const QFileDialog& dialog) {
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) {
        return std::nullopt;
    }
    return toPath(files.front());
}

} // namespace

// Without bundle extensions the dialog stays a plain open-one-existing-file dialog and may be
// native.
BundleAwareFileDialog::BundleAwareFileDialog(QWidget* parent,
                                             std::vector<std::string> bundleExtensions)
    : QFileDialog(parent), m_bundleExtensions(std::move(bundleExtensions)) {
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    if (m_bundleExtensions.empty()) {
        return;
    }
    // Only Qt's own dialog tells which folder is selected and lets one be the answer.
    setOption(QFileDialog::DontUseNativeDialog);
    // Remembers the highlighted entry only while it is a bundle, and forgets it otherwise.
    connect(this, &QFileDialog::currentChanged, this,
            [this](const QString& path) { m_currentBundle = isBundle(path) ? path : QString(); });
    // Stepping into a bundle (double click) opens it, as opening a document does.
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& path) {
        // The isVisible check keeps a directory entered while the dialog is not shown from
        // accepting it.
        if (isBundle(path) && isVisible()) {
            m_chosenBundle = path;
            QDialog::accept();
        }
    });
}

// A bundle is an existing folder whose suffix matches one extension in any case: "Clip.FCPXMLD"
// counts, a plain file named that way does not.
bool BundleAwareFileDialog::isBundle(const QString& path) const {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
        return false;
    }
    for (const std::string& extension : m_bundleExtensions) {
        if (info.suffix().compare(toQString(extension), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void BundleAwareFileDialog::accept() {
    // A bundle named in the file name field is the answer; so is one selected in the list,
    // which leaves the field empty. Either way the dialog would otherwise step into it.
    const QStringList files = selectedFiles();
    if (files.size() == 1 && isBundle(files.front())) {
        m_chosenBundle = files.front();
        QDialog::accept();
        return;
    }
    // Nothing is named when the field is empty or names an ordinary folder; then a highlighted
    // bundle is taken instead.
    const bool nothingNamed =
        files.isEmpty() || files.front().isEmpty() || QFileInfo(files.front()).isDir();
    if (nothingNamed && !m_currentBundle.isEmpty()) {
        m_chosenBundle = m_currentBundle;
        QDialog::accept();
        return;
    }
    // Cleared so a bundle picked earlier cannot outlive a plain file answer.
    m_chosenBundle.clear();
    QFileDialog::accept();
}

// Nothing unless the dialog was accepted; a chosen bundle wins over the selected file.
std::optional<std::filesystem::path> BundleAwareFileDialog::chosenPath() const {
    if (result() != QDialog::Accepted) {
        return std::nullopt;
    }
    if (!m_chosenBundle.isEmpty()) {
        return toPath(m_chosenBundle);
    }
    return firstSelected(*this);
}

QtFileDialogs::QtFileDialogs(QWidget* window) : m_window(window) {}

// Only "fcpxmld" counts as a bundle extension.
bool QtFileDialogs::includesBundle(const std::vector<std::string>& extensions) {
    for (const std::string& extension : extensions) {
        if (extension == "fcpxmld") {
            return true;
        }
    }
    return false;
}

// {"srt", "vtt"} gives "SRT, VTT (*.srt *.SRT *.vtt *.VTT)".
QString QtFileDialogs::nameFilter(const std::vector<std::string>& allowedExtensions) {
    QStringList patterns;
    QStringList names;
    for (const std::string& extension : allowedExtensions) {
        const QString ext = toQString(extension);
        // Name filters match case-sensitively on Linux; files named .SRT must show too.
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
        names << ext.toUpper();
    }
    return names.join(QStringLiteral(", ")) + QStringLiteral(" (") +
           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The explicit start folder wins over the stored one, and either is used only if it still is a
// folder.
void QtFileDialogs::prepare(QFileDialog& dialog) const {
    const QString folder = !m_startFolder.isEmpty()
                               ? m_startFolder
                               : QSettings().value(QStringLiteral("lastFolder")).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        dialog.setDirectory(folder);
    }
}

// Stores the parent folder of the answer; a cancelled choice changes nothing.
void QtFileDialogs::remember(const std::optional<std::filesystem::path>& chosen) {
    if (chosen) {
        QSettings().setValue(QStringLiteral("lastFolder"), toQString(chosen->parent_path()));
    }
}

std::optional<std::filesystem::path>
QtFileDialogs::chooseFileToOpen(const std::vector<std::string>& allowedExtensions) {
    // The bundle dialog learns of "fcpxmld" only when it is allowed here.
    std::vector<std::string> bundles;
    if (includesBundle(allowedExtensions)) {
        bundles.push_back("fcpxmld");
    }
    BundleAwareFileDialog dialog(m_window, bundles);
    dialog.setNameFilter(nameFilter(allowedExtensions));
    prepare(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    auto chosen = dialog.chosenPath();
    remember(chosen);
    return chosen;
}

std::vector<std::filesystem::path>
QtFileDialogs::chooseFilesToOpen(const std::vector<std::string>& allowedExtensions) {
    // Bundles are folders: a dialog for several of them at once would step into them instead.
    if (includesBundle(allowedExtensions)) {
        return FileDialogs::chooseFilesToOpen(allowedExtensions);
    }
    QFileDialog dialog(m_window);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(nameFilter(allowedExtensions));
    prepare(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    std::vector<std::filesystem::path> chosen;
    // Empty names are skipped, and only the first file's folder is remembered.
    for (const QString& file : dialog.selectedFiles()) {
        if (!file.isEmpty()) {
            chosen.push_back(toPath(file));
        }
    }
    if (!chosen.empty()) {
        remember(chosen.front());
    }
    return chosen;
}

std::optional<std::filesystem::path>
QtFileDialogs::chooseSaveLocation(const std::vector<std::string>& allowedExtensions,
                                  const std::string& proposedName) {
    QFileDialog dialog(m_window);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter(allowedExtensions));
    prepare(dialog);
    // The first extension is added to a typed name without one: "report" becomes "report.csv" when
    // "csv" comes first.
    if (!allowedExtensions.empty()) {
        dialog.setDefaultSuffix(toQString(allowedExtensions.front()));
    }
    if (!proposedName.empty()) {
        dialog.selectFile(toQString(proposedName));
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    auto chosen = firstSelected(dialog);
    remember(chosen);
    return chosen;
}

// The prompt becomes the accept button's label; the chosen folder is not remembered for later
// dialogs.
std::optional<std::filesystem::path> QtFileDialogs::chooseFolder(const std::string& prompt) {
    QFileDialog dialog(m_window);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, toQString(prompt));
    prepare(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return firstSelected(dialog);
}

} // namespace subrook
