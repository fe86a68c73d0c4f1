#pragma once

#include "workflows/fcpxml_view_model.h"

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace subrook {

class RoundedPanel;

/// The Extract from FCPXML tab. It owns its `FCPXMLViewModel`: the window creates the tab each
/// time it is selected and deletes it when the other tab is chosen, so a loaded document does
/// not survive a visit to the other tab. `dialogs` must outlive the tab.
class FCPXMLExtractorView : public QWidget {
    Q_OBJECT
public:
    /// The information text, in Markdown ("event-level" bold, the example name as code).
    static const QString& informationText();
    /// The status without the "⚠️ " signs, as the warning box shows it.
    static QString withoutWarningSigns(const QString& status);

    explicit FCPXMLExtractorView(FileDialogs& dialogs, QWidget* parent = nullptr);

    FCPXMLViewModel& viewModel() { return m_vm; }

    /// The one question Save All asks before replacing files in `folder`: how many and which of
    /// its `total` files exist (`existing`), with the buttons "Replace" (replaceButton),
    /// "Keep Both" (keepBothButton, the default) and "Cancel" (cancelButton).
    static QMessageBox* buildReplaceQuestion(const std::filesystem::path& folder,
                                             const std::vector<std::string>& existing,
                                             std::size_t total, QWidget* parent);
    /// The answer given by the button that closed `question`; closing it otherwise cancels.
    static FCPXMLViewModel::ReplaceAnswer replaceAnswer(const QMessageBox& question);
    /// Shows the question and returns once it is answered (modally; tests answer it instead).
    void setQuestionPresenter(std::function<void(QMessageBox&)> present) {
        m_presentQuestion = std::move(present);
    }
    RoundedPanel* dropZone() const { return m_dropZone; }

private:
    QWidget* buildInformation();
    QWidget* buildDropZone();
    QWidget* buildStatusRow();
    QWidget* buildProjectList();
    void refresh(FCPXMLViewModel::Field field);
    void rebuildRows();

    FCPXMLViewModel m_vm;
    Subscription m_subscription;
    std::function<void(QMessageBox&)> m_presentQuestion;

    RoundedPanel* m_dropZone = nullptr;
    QLabel* m_status = nullptr;
    RoundedPanel* m_warningBox = nullptr;
    QLabel* m_warningText = nullptr;
    QPushButton* m_saveAll = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_filler = nullptr;
};

} // namespace subrook
