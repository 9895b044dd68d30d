#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "logic/file_sync/file_tree.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"

class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace neska {

// The files of one folder pair on the cloud file share and in the documents folder, merged into
// one tree: per file Download, Upload, Delete Local and Delete on Azure where they make sense,
// and Refresh, Download All and Upload All. Every transfer and listing runs as a background job
// of the page; each action tells its outcome in a toast.
class AzureBlobList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAreaHeight = 540;
    static constexpr int kIndent = 10;

    AzureBlobList(std::string companyDir, std::string dbDir, std::function<PageRef()> page, QWidget* parent = nullptr);

    const std::vector<FileNode>& nodes() const { return nodes_; }
    bool isLoading() const { return loading_; }
    const std::optional<std::string>& error() const { return error_; }
    // What the area shows in place of the tree ("No files found.", the error), "" with a tree.
    std::string message() const;
    // The buttons in Tab order: Refresh, Download All, Upload All, then the rows'.
    const std::vector<QWidget*>& tabChain() const { return chain_; }
    // The button of a row: "download", "upload", "deleteLocal", "deleteCloud" for a file, "open"
    // for a directory; null when the row shows none.
    Button* rowButton(const std::string& name, const std::string& action) const;
    // The second line of a file's row ("AZURE: ... | LOCAL: ..."); empty when not shown.
    std::string datesShown(const std::string& name) const;
    const std::string& companyDir() const { return companyDir_; }
    const std::string& dbDir() const { return dbDir_; }

    static Task<void> fetchAndBuildTree(QPointer<AzureBlobList> self);
    static Task<void> download(QPointer<AzureBlobList> self, CombinedFileInfo info);
    static Task<void> upload(QPointer<AzureBlobList> self, CombinedFileInfo info);
    static Task<void> deleteLocal(QPointer<AzureBlobList> self, CombinedFileInfo info);
    static Task<void> deleteCloud(QPointer<AzureBlobList> self, CombinedFileInfo info);
    static Task<void> downloadAll(QPointer<AzureBlobList> self);
    static Task<void> uploadAll(QPointer<AzureBlobList> self);
    static Task<void> toggleDirectory(QPointer<AzureBlobList> self, std::string path);

signals:
    // After every load and every action, once the view shows its outcome.
    void settled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void addRows(const std::vector<FileNode>& level, const std::string& prefix, int depth);
    void updateNode(const std::string& name, std::optional<CombinedFileInfo> info);
    void notify(const std::string& text);
    Button* makeButton(const std::string& name, const char* icon, const std::string& tip, Button::Action action);

    std::string companyDir_;
    std::string dbDir_;
    std::function<PageRef()> page_;
    std::vector<FileNode> nodes_;
    bool loading_ = true;
    bool loadedOnce_ = false;
    std::optional<std::string> error_;
    std::set<std::string> expanded_;

    Button* refresh_ = nullptr;
    Button* downloadAll_ = nullptr;
    Button* uploadAll_ = nullptr;
    QScrollArea* area_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* message_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::vector<QWidget*> chain_;
};

}  // namespace neska
