/*
 * Shows the files of one folder pair, as found in the cloud and on the local disk, in one tree
 * with buttons to move or delete them. Each flow copies the two folder names, runs its FileSync
 * calls in a background job and touches the widget again only after the await. Flows change the
 * state fields (loading, error, nodes, open folders), and rebuild() draws the rows anew from them.
 * Flows hold the list through a QPointer and test it after each background wait, since the widget
 * may be deleted meanwhile. The settled signal tells that a flow has finished with a live list.
 */
#include "ui/simple_form_generator/gen/ui/control_widget/azure_blob_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "logic/file_sync/file_sync.h"
#include "ui/simple_form_generator/gen/ui/shared/icon_font.h"

namespace neska {

namespace {

// What a listing run off the window thread brings back.
constexpr int kButtonWidth = 86;

// An empty error means success; infos is filled only then.
struct BlobListing {
    std::string error;
    std::vector<CombinedFileInfo> infos;
};

// Needs both listings: the cloud is asked first, and a failure there returns before the local
// folder is read. Half a result is never handed on, so files cannot look missing from one side
// because that side failed to answer.
BlobListing blobListBoth(const std::string& f1, const std::string& f2) {
    BlobListing out;
    auto cloud = FileSync::listFilesCloud(f1, f2);
    if (!cloud.ok()) {
        out.error = cloud.error();
        return out;
    }
    auto local = FileSync::listFilesLocal(f1, f2);
    if (!local.ok()) {
        out.error = local.error();
        return out;
    }
    out.infos = combineListings(cloud.value(), local.value());
    return out;
}

// The entry of that name in a listing, or none.
std::optional<FileSyncEntry> blobEntryOf(const Result<std::vector<FileSyncEntry>>& listing, const std::string& name) {
    // A failed listing counts as no entry, so the caller gets no date rather than an error.
    if (!listing.ok()) return std::nullopt;
    for (const FileSyncEntry& e : listing.value())
        if (e.name == name) return e;
    return std::nullopt;
}

// What a download or upload job brings back. An empty error means success; text is the path a
// download wrote to, and entry is the file as listed again after the transfer, empty when that
// listing failed or lacks the name.
struct BlobAnswer {
    std::string error;
    std::string text;
    std::optional<FileSyncEntry> entry;
};

// Completes at once. It gives toggleDirectory something to await, which makes that function a
// coroutine returning the Task a button action needs.
Task<void> toggleDirectoryDone() { co_return; }

// Object name of a row's button, such as "open:acme/db1" for a folder. rebuild() finds the focused
// button again by it and rowButton() looks it up, so it must stay the same from one build to the
// next.
std::string blobRowKey(const std::string& name, const std::string& action) { return action + ":" + name; }

}  // namespace

AzureBlobList::AzureBlobList(std::string companyDir, std::string dbDir, std::function<PageRef()> page, QWidget* parent)
    : QWidget(parent), companyDir_(std::move(companyDir)), dbDir_(std::move(dbDir)), page_(std::move(page)) {
    setObjectName("azureBlobList");
    // The folder pair is open from the start: everything lies inside it.
    expanded_.insert(companyDir_);
    // Paths in expanded_ are joined as addRows() joins them: for "acme" and "db1" the set starts
    // as "acme" and "acme/db1".
    expanded_.insert(companyDir_ + "/" + dbDir_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout();
    // The actions capture this weak pointer, not the widget itself, so a press that outlives the
    // list finds null.
    QPointer<AzureBlobList> self(this);
    refresh_ = makeButton("blobRefresh", "refresh", TS::l("3691^Refresh"), [self](PageRef) { return fetchAndBuildTree(self); });
    downloadAll_ = makeButton("blobDownloadAll", "cloud_download", TS::l("3760^Download All"),
                              [self](PageRef) { return downloadAll(self); });
    uploadAll_ = makeButton("blobUploadAll", "cloud_upload", TS::l("3761^Upload All"), [self](PageRef) { return uploadAll(self); });
    bar->addWidget(refresh_);
    bar->addWidget(downloadAll_);
    bar->addWidget(uploadAll_);
    bar->addStretch(1);
    column->addLayout(bar);

    area_ = new QScrollArea(this);
    area_->setObjectName("blobArea");
    area_->setFixedHeight(kAreaHeight);
    area_->setWidgetResizable(true);
    // Keeps the scroll area itself out of the tab order, which rebuild() lays over the buttons
    // alone.
    area_->setFocusPolicy(Qt::NoFocus);
    rows_ = new QWidget(area_);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(4, 4, 4, 4);
    rowsLayout_->setSpacing(2);
    area_->setWidget(rows_);
    column->addWidget(area_);
    rebuild();
}

// Makes an icon button with no label, so the tip also serves as its accessible name. The button
// starts as a child of the list; addRows() moves its own into their row.
Button* AzureBlobList::makeButton(const std::string& name, const char* icon, const std::string& tip,
                                  Button::Action action) {
    // The presses take the guard of the page holding the button.
    auto* b = new Button(Button::Options{.type = ButtonType::other,
                                         .name = name,
                                         .label = "",
                                         .onPressed = std::move(action),
                                         .isCompact = true,
                                         .icon = GenIcon{icon, std::nullopt}},
                         this);
    b->setObjectName(QString::fromStdString(name));
    b->setFixedWidth(kButtonWidth);
    b->setToolTip(QString::fromStdString(tip));
    b->setAccessibleName(QString::fromStdString(tip));
    return b;
}

// Lists the files on the first show only; later shows keep the tree until a refresh. The flag is
// set before the flow starts, so a hide and show during the listing does not start a second one.
void AzureBlobList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (loadedOnce_) return;
    loadedOnce_ = true;
    QPointer<AzureBlobList> self(this);
    spawn(fetchAndBuildTree(self), [](std::string what) { LogService::error("AzureBlobList: " + what); });
}

// The order matters: loading hides an earlier outcome, and an error hides the tree even while
// nodes_ still holds the last good one. An empty text means that there is a progress bar or a tree
// to draw instead.
std::string AzureBlobList::message() const {
    if (loading_) return "";
    if (error_) return TS::l("3312^Error: ") + *error_;
    if (nodes_.empty()) return TS::l("3317^No files found.");
    return "";
}

// Throws away every row and draws the current state. Call it after any change to loading_, error_,
// nodes_ or expanded_.
void AzureBlobList::rebuild() {
    // The focused button's place is kept across the rebuild.
    QString focused;
    if (QWidget* f = focusWidget(); f && isAncestorOf(f)) focused = f->objectName();
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        // Deleted from the event loop, not here, since events of these widgets may still be on
        // their way. The layout item is a separate object and does not delete its widget, so it is
        // freed by itself.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Both pointed into the rows just dropped.
    message_ = nullptr;
    progress_ = nullptr;
    // The tab order starts again with the three bar buttons, which outlive a rebuild; addRows()
    // appends the row buttons from top to bottom.
    chain_ = {refresh_, downloadAll_, uploadAll_};
    if (loading_) {
        progress_ = new QProgressBar(rows_);
        progress_->setObjectName("blobLoading");
        // An empty range makes the bar a busy indicator, as the listing reports no progress.
        progress_->setRange(0, 0);
        rowsLayout_->addWidget(progress_);
    } else if (const std::string text = message(); !text.empty()) {
        message_ = new QLabel(QString::fromStdString(text), rows_);
        message_->setObjectName("blobMessage");
        message_->setWordWrap(true);
        message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rowsLayout_->addWidget(message_);
    } else {
        addRows(nodes_, "", 0);
    }
    rowsLayout_->addStretch(1);
    for (size_t i = 1; i < chain_.size(); ++i) QWidget::setTabOrder(chain_[i - 1], chain_[i]);
    if (!focused.isEmpty()) {
        // The button that had the focus may be a new object now, so it is matched by name. When
        // that name is gone, as after a delete or while loading, the focus is not moved.
        for (QWidget* w : chain_) {
            if (w->objectName() == focused) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

// Adds one row per node and goes down into open folders only, so nothing below a closed folder has
// widgets. The path is the key for expanded_ and for object names: prefix "acme/db1" and node
// "a.txt" give "acme/db1/a.txt", drawn at depth 2 with an indent of 2 * kIndent.
void AzureBlobList::addRows(const std::vector<FileNode>& level, const std::string& prefix, int depth) {
    QPointer<AzureBlobList> self(this);
    for (const FileNode& node : level) {
        const std::string path = prefix.empty() ? node.name : prefix + "/" + node.name;
        auto* row = new QWidget(rows_);
        row->setObjectName(QString::fromStdString("row:" + path));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(depth * kIndent, 0, 0, 0);
        if (node.isDirectory) {
            const bool open = expanded_.count(path) != 0;
            Button* toggle =
                makeButton(blobRowKey(path, "open"), open ? "folder_open" : "folder", node.name,
                           [self, path](PageRef) { return toggleDirectory(self, path); });
            // Owned by the row, the button goes when rebuild() deletes that row.
            toggle->setParent(row);
            auto* name = new QLabel(QString::fromStdString(node.name), row);
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            line->addWidget(toggle);
            line->addWidget(name);
            line->addStretch(1);
            rowsLayout_->addWidget(row);
            chain_.push_back(toggle);
            if (open) addRows(node.children, path, depth + 1);
            continue;
        }
        const CombinedFileInfo info = node.fileInfo.value_or(CombinedFileInfo{});
        auto* icon = new QLabel("insert_drive_file", row);
        icon->setFont(iconFont(18));
        auto* texts = new QVBoxLayout();
        auto* name = new QLabel(QString::fromStdString(node.name), row);
        auto* dates = new QLabel(QString::fromStdString(fileDatesLine(info)), row);
        dates->setObjectName(QString::fromStdString("dates:" + path));
        QFont small = dates->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        dates->setFont(small);
        texts->addWidget(name);
        texts->addWidget(dates);
        line->addWidget(icon);
        line->addLayout(texts, 1);
        // The actions are static functions taking the list and the row's info, so one lambda can
        // build all four buttons. Each button keeps a copy of the info as it was when the row was
        // drawn.
        auto add = [&](bool when, const char* action, const char* glyph, const char* tip,
                       Task<void> (*run)(QPointer<AzureBlobList>, CombinedFileInfo)) {
            // Each action keeps its column, shown or not.
            if (!when) {
                // A spacer gets no layout gap of its own, so the gap is added to the width: with a
                // gap of 6 that is 86 + 6 = 92.
                line->addSpacing(kButtonWidth + line->spacing());
                return;
            }
            Button* b = makeButton(blobRowKey(path, action), glyph, tip,
                                   [self, info, run](PageRef) { return run(self, info); });
            b->setParent(row);
            line->addWidget(b);
            chain_.push_back(b);
        };
        // The side that holds the file decides the buttons: a file only in the cloud offers
        // download and cloud delete, one only on the disk offers upload and local delete.
        add(info.inCloud, "download", "download", "Download", &AzureBlobList::download);
        add(info.isLocal, "upload", "upload", "Upload", &AzureBlobList::upload);
        add(info.isLocal, "deleteLocal", "delete", "Delete Local", &AzureBlobList::deleteLocal);
        add(info.inCloud, "deleteCloud", "cloud_off", "Delete on Azure", &AzureBlobList::deleteCloud);
        rowsLayout_->addWidget(row);
    }
}

Task<void> AzureBlobList::toggleDirectory(QPointer<AzureBlobList> self, std::string path) {
    if (self) {
        // erase() returns 1 when the folder was open, which closes it; 0 means it was closed, so
        // it is added.
        if (!self->expanded_.erase(path)) self->expanded_.insert(path);
        // Rebuilt once the press has returned: the pressed button is one of those replaced.
        QMetaObject::invokeMethod(self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
    }
    co_await toggleDirectoryDone();
}

// Takes the full path used by addRows(). Null when the row is not drawn, for example inside a
// closed folder, or when it does not offer that action.
Button* AzureBlobList::rowButton(const std::string& name, const std::string& action) const {
    return findChild<Button*>(QString::fromStdString(blobRowKey(name, action)));
}

// Empty for folders too, as only file rows carry a dates label.
std::string AzureBlobList::datesShown(const std::string& name) const {
    auto* label = findChild<QLabel*>(QString::fromStdString("dates:" + name));
    return label ? label->text().toStdString() : std::string();
}

// Changes one file without listing again. The delete flows pass no info when the file is left on
// neither side.
void AzureBlobList::updateNode(const std::string& name, std::optional<CombinedFileInfo> info) {
    updateFileNode(nodes_, name, info);
    rebuild();
}

void AzureBlobList::notify(const std::string& text) {
    // The page is asked for at each notice, not stored; without a page function the notice is
    // dropped.
    if (page_) page_().toast(text);
}

// Shows the busy bar, lists both sides and replaces the tree, or shows the error. Open folders
// survive a refresh because expanded_ is kept apart from the nodes.
Task<void> AzureBlobList::fetchAndBuildTree(QPointer<AzureBlobList> self) {
    if (!self) co_return;
    self->loading_ = true;
    self->error_.reset();
    self->rebuild();
    const PageRef page = self->page_ ? self->page_() : PageRef{};
    const std::string f1 = self->companyDir_;
    const std::string f2 = self->dbDir_;
    BlobListing listing = co_await page.background<BlobListing>([f1, f2] { return blobListBoth(f1, f2); });
    if (!self) co_return;
    self->loading_ = false;
    if (!listing.error.empty()) {
        // The old tree stays for when the error goes.
        self->error_ = listing.error;
    } else {
        self->nodes_ = buildFileTree(listing.infos);
    }
    self->rebuild();
    emit self->settled();
}

Task<void> AzureBlobList::download(QPointer<AzureBlobList> self, CombinedFileInfo info) {
    if (!self) co_return;
    const PageRef page = self->page_();
    const std::string f1 = self->companyDir_;
    const std::string f2 = self->dbDir_;
    BlobAnswer a = co_await page.background<BlobAnswer>([f1, f2, name = info.name] {
        BlobAnswer out;
        // The file name goes between the two folders here, while uploadFile() and the delete calls
        // take it last.
        auto path = FileSync::downloadFile(f1, name, f2);
        if (!path.ok()) {
            out.error = path.error();
            return out;
        }
        out.text = path.value();
        // The local folder is listed again to learn the new file's modified time.
        out.entry = blobEntryOf(FileSync::listFilesLocal(f1, f2), name);
        return out;
    });
    if (!self) co_return;
    if (!a.error.empty()) {
        self->notify(TS::l("3307^Download failed: ") + a.error);
    } else {
        // Only the local half is replaced; the cloud fields stay as the row had them.
        CombinedFileInfo now = info;
        now.isLocal = a.entry.has_value();
        now.localModified = a.entry ? a.entry->lastModified : std::nullopt;
        self->updateNode(info.name, now);
        self->notify(TS::l("3308^Downloaded to: ") + a.text);
    }
    emit self->settled();
}

Task<void> AzureBlobList::upload(QPointer<AzureBlobList> self, CombinedFileInfo info) {
    if (!self) co_return;
    const PageRef page = self->page_();
    const std::string f1 = self->companyDir_;
    const std::string f2 = self->dbDir_;
    BlobAnswer a = co_await page.background<BlobAnswer>([f1, f2, name = info.name] {
        BlobAnswer out;
        out.error = FileSync::uploadFile(f1, f2, name);
        // Asked only after a successful upload, for the blob's new date.
        if (out.error.empty()) out.entry = blobEntryOf(FileSync::listFilesCloud(f1, f2), name);
        return out;
    });
    if (!self) co_return;
    if (!a.error.empty()) {
        self->notify(TS::l("3334^Upload failed: ") + a.error);
    } else {
        CombinedFileInfo now = info;
        // The upload's success alone decides this; when the second listing gave no entry, only the
        // date stays empty.
        now.inCloud = true;
        now.cloudModified = a.entry ? a.entry->lastModified : std::nullopt;
        self->updateNode(info.name, now);
        self->notify(TS::l("3335^Uploaded: ") + info.name);
    }
    emit self->settled();
}

Task<void> AzureBlobList::deleteLocal(QPointer<AzureBlobList> self, CombinedFileInfo info) {
    if (!self) co_return;
    const PageRef page = self->page_();
    const std::string f1 = self->companyDir_;
    const std::string f2 = self->dbDir_;
    const std::string e = co_await page.background<std::string>(
        [f1, f2, name = info.name] { return FileSync::deleteFileLocal(f1, f2, name); });
    if (!self) co_return;
    if (!e.empty()) {
        self->notify(TS::l("3304^Delete local failed: ") + e);
    } else {
        CombinedFileInfo now = info;
        now.isLocal = false;
        now.localModified.reset();
        // A file also in the cloud keeps its row, now without the local half; one that was only
        // local is passed on as no info.
        self->updateNode(info.name, info.inCloud ? std::optional<CombinedFileInfo>(now) : std::nullopt);
        self->notify(TS::l("3306^Deleted local file: ") + info.name);
    }
    emit self->settled();
}

Task<void> AzureBlobList::deleteCloud(QPointer<AzureBlobList> self, CombinedFileInfo info) {
    if (!self) co_return;
    const PageRef page = self->page_();
    const std::string f1 = self->companyDir_;
    const std::string f2 = self->dbDir_;
    const std::string e = co_await page.background<std::string>(
        [f1, f2, name = info.name] { return FileSync::deleteFileCloud(f1, f2, name); });
    if (!self) co_return;
    if (!e.empty()) {
        self->notify(TS::l("3303^Delete Azure failed: ") + e);
    } else {
        CombinedFileInfo now = info;
        now.inCloud = false;
        now.cloudModified.reset();
        // The mirror of deleteLocal(): the row stays only when a local copy remains.
        self->updateNode(info.name, info.isLocal ? std::optional<CombinedFileInfo>(now) : std::nullopt);
        self->notify(TS::l("3305^Deleted Azure blob: ") + info.name);
    }
    emit self->settled();
}

Task<void> AzureBlobList::downloadAll(QPointer<AzureBlobList> self) {
    if (!self) co_return;
    // Every file the share knows, at any depth: names always begin with the folder pair.
    const std::vector<CombinedFileInfo> files = cloudFiles(self->nodes_);
    if (files.empty()) {
        // Nothing to download still counts as finished, so whoever waits for the signal is not
        // left waiting.
        emit self->settled();
        co_return;
    }
    self->notify(TS::l("3310^Downloading all blobs..."));
    const PageRef page = self->page_();
    const std::string f1 = self->companyDir_;
    const std::string f2 = self->dbDir_;
    std::vector<std::string> names;
    for (const CombinedFileInfo& i : files) names.push_back(i.name);
    // Files are fetched one after another and a failure does not stop the rest: five names with
    // two failures give {3, 2}, shown as 3 downloaded and 2 failed.
    const std::pair<int, int> counts = co_await page.background<std::pair<int, int>>([f1, f2, names] {
        std::pair<int, int> n{0, 0};
        for (const std::string& name : names) {
            if (FileSync::downloadFile(f1, name, f2).ok()) {
                ++n.first;
            } else {
                ++n.second;
            }
        }
        return n;
    });
    if (!self) co_return;
    self->notify(TS::l("3309^Downloaded: ") + std::to_string(counts.first) + ", Failed: " + std::to_string(counts.second));
    // Draws the new local copies from fresh listings and emits settled, so this flow does not emit
    // it again.
    co_await fetchAndBuildTree(self);
}

Task<void> AzureBlobList::uploadAll(QPointer<AzureBlobList> self) {
    if (!self) co_return;
    self->notify(TS::l("3336^Uploading all local files..."));
    const PageRef page = self->page_();
    const std::string f1 = self->companyDir_;
    const std::string f2 = self->dbDir_;
    const std::string e =
        co_await page.background<std::string>([f1, f2] { return FileSync::uploadAll(f1, f2); });
    if (!self) co_return;
    if (!e.empty()) {
        self->notify(TS::l("3334^Upload failed: ") + e);
        // This path skips the fetch that would otherwise emit the signal.
        emit self->settled();
        co_return;
    }
    co_await fetchAndBuildTree(self);
    // The fetch is a wait as well, so the list may have gone during it. Note that settled has
    // already been emitted when the last notice appears.
    if (!self) co_return;
    self->notify(TS::l("3333^Upload all complete."));
}

}  // namespace neska
