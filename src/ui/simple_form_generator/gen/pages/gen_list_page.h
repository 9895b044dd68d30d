#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/list_page_model.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {

// The list beside the preview of its selected record, half and half. Tab on the cards moves into
// the preview (its first control that takes Tab); Shift+Tab inside the preview goes back to the
// current card. Every other Tab keeps the window's order.
class PreviewPage : public QWidget {
    Q_OBJECT
public:
    PreviewPage(GenList* list, QWidget* preview, QWidget* parent = nullptr);

    QWidget* listPart() const { return listPart_; }
    QWidget* previewPart() const { return previewPart_; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<GenList> list_;
    QWidget* listPart_ = nullptr;
    QWidget* previewPart_ = nullptr;
};

// The list page ("/gen_list"): the list of one screen and, when the screen has a preview, the
// controls of the selected record beside it, or on a phone in its place. The list is made once for
// its arguments and kept across redraws, layout changes and the pages pushed above it.
class GenListPage : public GenPage {
    Q_OBJECT
public:
    GenListPage(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
                QWidget* parent = nullptr,
                std::shared_ptr<CardRefreshNotifier> notifier = CardRefreshNotifier::listPages());

    const std::shared_ptr<ListPageModel>& model() const { return model_; }
    GenList* list() const { return list_; }
    // The layout drawn last.
    ListLayout shownLayout() const { return shown_; }
    // The preview's content (layouts B and C with preview controls), else null.
    ControlsToWidget* preview() const { return preview_; }
    PreviewPage* previewPage() const { return previewPage_; }
    // The title once fetched.
    const std::optional<std::string>& title() const { return listTitle_; }

    void rebuildPage() override;

    // The list chose a record; empty controls: it shows no record to preview (nothing found).
    void onListSelection(GenControls controls, std::int64_t objectId);
    // The preview's controls reported a change.
    void onPreviewChanged(GenControls controls, std::int64_t objectId);
    // The preview asked for everything again ("REFRESH_ALL"): the title, and the list made anew
    // with its header (a filter the preview set shows at once), which previews its first card.
    void refreshAll();
    // The title of fetch number `fetch` came.
    void showTitle(std::uint64_t fetch, const std::string& title);
    // Everything was asked again (a "REFRESH_ALL" of the list): the title, and the preview of the
    // record it shows, fetched anew on the window thread's next turn, so that the work that asked
    // (a till's scan) and the redraw are steps of their own; asks of one turn fetch once.
    void refreshPreview();
    // The preview of fetch number `fetch` came; an older fetch or another record's is dropped.
    void showRefreshedPreview(std::uint64_t fetch, GenControls controls, std::int64_t objectId);

protected:
    void argumentsChanged() override;
    std::optional<TitleBar::Args> titleBarArgs() const override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape leaves a list opened to choose a record, wherever its focus is (the search field,
    // the cards, the preview), as its back arrow does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    ScreenMetrics screen() const;
    PageRef pageRef() const;
    // Draws the frame for the current layout, keeping the list.
    void draw();
    // The next turn of the event loop draws (a callback of the widgets being replaced may be on
    // the stack).
    void requestDraw();
    void fetchTitle();
    // Beside the list, the preview does not take the keyboard by itself.
    void keepFocusOnList();
    void makeList();
    QWidget* makePreview(bool splitView);

    std::shared_ptr<CardRefreshNotifier> notifier_;
    std::shared_ptr<ListPageModel> model_;
    std::optional<GenListArguments> listArguments_;
    QPointer<GenList> list_;
    QPointer<ControlsToWidget> preview_;
    QPointer<PreviewPage> previewPage_;
    ListLayout shown_ = ListLayout::listOnly;
    bool drawn_ = false;
    bool drawPending_ = false;
    // The preview held the focus when the last draw began.
    bool previewFocused_ = false;
    std::optional<std::string> listTitle_;
    std::uint64_t titleFetch_ = 0;
    std::uint64_t previewFetch_ = 0;
    // A refresh of title and preview waits for the next turn.
    bool previewRefreshQueued_ = false;

    void refreshPreviewNow();
};

}  // namespace neska
