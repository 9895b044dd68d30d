#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_commands.h"
#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The number that asks the lists of the list pages to refresh their selected card: every list page
// shares one, and a list page's preview bumps it when its controls report a change. It counts up,
// so that every bump is a new value.
class CardRefreshNotifier {
public:
    using Listener = std::function<void(std::int64_t value)>;
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();
        void reset();

    private:
        friend class CardRefreshNotifier;
        Subscription(std::weak_ptr<CardRefreshNotifier> notifier, int id) : notifier_(std::move(notifier)), id_(id) {}
        std::weak_ptr<CardRefreshNotifier> notifier_;
        int id_ = 0;
    };

    explicit CardRefreshNotifier(std::int64_t initial = 110) : value_(initial) {}
    // The notifier of the list pages.
    static std::shared_ptr<CardRefreshNotifier> listPages();

    std::int64_t value() const { return value_; }
    // A new value: every listener is told.
    void bump();
    [[nodiscard]] static Subscription listen(const std::shared_ptr<CardRefreshNotifier>& notifier, Listener listener);

private:
    std::int64_t value_;
    int nextId_ = 1;
    std::map<int, Listener> listeners_;
};

// Which frame the list page draws: A a phone without a preview, B a phone with the preview in
// place of the list, C a larger screen (the list, and the preview beside it when one is held).
enum class ListLayout { listOnly, phonePreview, split };

// The title bar of a list page; no delete action ever.
struct ListPageBar {
    std::string title;
    bool isDeveloperMode = false;
    bool showBack = false;
    bool showMenu = false;
    bool hideSyncIcon = false;
    bool hideWarningIcon = false;
    // "1^Select" on the save place (layout C, a select button in the preview).
    bool hasSelect = false;
    bool hasClear = false;
    // The back arrow of layout B shows the list again instead of leaving.
    bool backShowsList = false;
    bool operator==(const ListPageBar&) const = default;
};

// The list page ("/gen_list") without any drawing: its arguments, the preview controls and the
// selected record, the layout, the title bar, and the leave, select and clear actions.
class ListPageModel {
public:
    ListPageModel(std::shared_ptr<GenController> controller, std::shared_ptr<TranslationService> translation,
                  std::shared_ptr<CardRefreshNotifier> notifier = CardRefreshNotifier::listPages());

    void setArguments(GenListArguments arguments) { arguments_ = std::move(arguments); }
    const GenListArguments& arguments() const { return arguments_; }
    const GenControls& previewControls() const { return previewControls_; }
    std::int64_t selectedId() const { return selectedId_; }
    const std::shared_ptr<CardRefreshNotifier>& notifier() const { return notifier_; }
    const std::shared_ptr<GenController>& controller() const { return controller_; }
    const std::shared_ptr<TranslationService>& translation() const { return translation_; }
    GenProperty property() const;

    ListLayout layout(ScreenMetrics screen) const;
    // Off when the screen has a preview, kept on a phone, listMaxWidth wide (layout B: none).
    AppPadding padding(ScreenMetrics screen) const;
    // Whether some preview control is a `select` button.
    bool hasSelectControl() const;
    bool offersClear() const;
    ListPageBar titleBar(const std::string& title, bool canGoBack, bool developerMode, ScreenMetrics screen) const;
    // Layout A two 0xFFF8FAFD; B and C white.
    std::vector<ArgbColor> backgroundColors(ScreenMetrics screen) const;

    // The list chose a record (a tap, or the first card's preview after a page): keeps the preview.
    // The first card's preview of a first page is taken only while nothing is selected; answers
    // whether it was taken.
    bool onSelection(GenControls controls, std::int64_t objectId, bool isFirstCardPreview);
    // The preview's controls reported a change (layout C): keeps them and bumps the notifier so
    // that the list refreshes the selected card.
    void onPreviewControls(GenControls controls, std::int64_t objectId);
    // The back arrow of layout B: the list again.
    void showList();

    static Task<std::string> fetchTitle(std::shared_ptr<ListPageModel> self, PageRef page);
    // The leave action: the screen's leave answer decides; closes the page without a result.
    static Task<void> leave(std::shared_ptr<ListPageModel> self, PageRef page);
    // The select action of layout C: the preview's first select button through onClickButton.
    static Task<void> selectAction(std::shared_ptr<ListPageModel> self, PageRef page, std::string title,
                                   GenFormKey formKey);
    // Closes the page with 0.
    static void clear(PageRef page);
    // Pushes the list of the plug-in records (the developer's plug-in code).
    static Task<void> pluginCode(PageRef page);

private:
    std::shared_ptr<GenController> controller_;
    std::shared_ptr<TranslationService> translation_;
    std::shared_ptr<CardRefreshNotifier> notifier_;
    GenListArguments arguments_;
    GenControls previewControls_;
    std::int64_t selectedId_ = -1;
};

}  // namespace neska
