#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "screens/simple_form_generator/list_fetch_controller.h"
#include "screens/simple_form_generator/list_page_model.h"

class QLineEdit;
class QTimer;
class QPushButton;

namespace neska {

class CardListView;
class Debouncer;
class TextReplacementDriver;
class FormLayoutWidget;

// One list of cards (the body of every list page, and the `list` control of a form): the header controls, the
// search field (200 ms pause, clear icon, Down to the cards), the card area and the round "+"
// button. It loads when first shown, and again when the window crosses the phone size (debounced).
class GenListWidget : public QWidget {
    Q_OBJECT
public:
    GenListWidget(ListSource source, QWidget* parent = nullptr);
    ~GenListWidget() override;

    const std::shared_ptr<ListFetchController>& controller() const { return controller_; }
    CardListView* cardView() const { return cards_; }
    // Null when the list has no search field.
    QLineEdit* searchField() const { return search_; }
    // Null when the screen's listAdd is off.
    QPushButton* addButton() const { return add_; }
    FormLayoutWidget* header() const { return header_; }
    // The previewed record, shown as selected.
    void setSelectedId(std::int64_t objectId);
    // The preview flags of the cards (the page's layout changed).
    void setPreviewFlags(bool hasPreviewPanel, bool previewShown);
    // A host's redraw of a list without search field: reloads when the fixed query changed.
    void setFixedQuery(std::string query);
    // Listens to the refresh notifier: each new value refreshes the selected card.
    void listenTo(std::shared_ptr<CardRefreshNotifier> notifier);
    // The loading sequence again (the window crossed the phone size); counted for the tests.
    void reload();
    int loadCount() const { return loads_; }
    // The debounce of the search field and of the window's size.
    Debouncer* searchPause() const { return searchPause_.get(); }
    // The search field's text replacements; null when the list has no search field.
    TextReplacementDriver* searchReplacements() const { return searchReplacements_; }
    QTimer* resizePause() const { return resizePause_; }
    static constexpr int kSearchPauseMs = 200;
    static constexpr int kResizePauseMs = 150;
    static constexpr int kAddButtonSize = 40;
    static constexpr int kAddButtonMargin = 16;
    // Between the last card, scrolled to the end, and the top of the "+".
    static constexpr int kAddButtonGap = 8;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void showHeader();
    void placeAddButton();
    void sizeSettled();
    ScreenMetrics windowMetrics() const;
    void startSearch(std::string text);

    std::shared_ptr<ListFetchController> controller_;
    FormLayoutWidget* header_ = nullptr;
    QLineEdit* search_ = nullptr;
    std::unique_ptr<Debouncer> searchPause_;
    TextReplacementDriver* searchReplacements_ = nullptr;
    CardListView* cards_ = nullptr;
    QPushButton* add_ = nullptr;
    QTimer* resizePause_ = nullptr;
    CardRefreshNotifier::Subscription notifier_;
    ChangeSubscription changes_;
    bool loaded_ = false;
    bool wasPhone_ = false;
    int loads_ = 0;
    QWidget* watchedWindow_ = nullptr;
};

// The body of a list page: a GenListWidget for the page's arguments, made again from nothing when
// a command of the list asks for it (a new unique number); "CLOSE_FORM" closes the page.
class GenList : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::shared_ptr<GenController> controller;
        std::shared_ptr<TranslationService> translation;
        GenListArguments arguments;
        // The list chose a record: (preview controls, id).
        CardOnPreview onPreview;
        double width = 1000;
        std::int64_t selectedId = -1;
        std::shared_ptr<CardRefreshNotifier> notifier;
        bool developerMode = false;
        // The page's refresh callback ("REFRESH_PAGE").
        std::function<void()> refreshPage;
        bool hasPreviewPanel = false;
        bool previewShown = false;
        // The page's preview fetched again for the record it shows ("REFRESH_ALL").
        std::function<void()> refreshPreview;
    };

    explicit GenList(Args args, QWidget* parent = nullptr);
    GenListWidget* list() const { return list_; }
    // Increases whenever the list is made again from nothing.
    std::int64_t uniqueNumber() const { return uniqueNumber_; }
    void setSelectedId(std::int64_t objectId);
    void setPreviewFlags(bool hasPreviewPanel, bool previewShown);

    // The list's command handler: what genListCommandStep says.
    GenCommandHandler commandHandler();
    // Made again from nothing with a new unique number (queued by the command handler, so that
    // the flow that asked never runs inside a list that goes).
    void rebuildList();
    const Args& args() const { return args_; }
    PageRef page() const;
    // "FOCUS=name": the header field takes the focus on the next turn (after the redraws queued
    // before it), or once the header a queued rebuild makes is shown.
    void focusHeaderField(const std::string& fieldName);
    // The field to focus once the header is shown; "" when none. Taken once.
    std::string takePendingFocus();
    // Asks for the rebuild on the next turn (the flow that asked never runs inside a list that goes).
    void queueRebuild();

private:
    void makeList();
    bool rebuildQueued_ = false;
    std::string pendingFocus_;

    Args args_;
    // The form the list registers in ("list__wid_ok").
    std::shared_ptr<GenFormFields> form_;
    GenListWidget* list_ = nullptr;
    std::int64_t uniqueNumber_ = 0;
};

// Installs the renderer of the `list` control kind: a GenListWidget of the child table in a box
// 500 pixels high.
void registerListControl();

}  // namespace neska
