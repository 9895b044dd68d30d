#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "base/services/open_records.h"
#include "screens/simple_form_generator/form_page_model.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"

class QScrollArea;
class QVBoxLayout;

namespace neska {

class FormLayoutWidget;

// The form page ("/gen_form"): the view of a FormPageModel. The route's arguments start a fetch
// of the controls; every rebuild of the page draws again from the model (title bar, background,
// the controls in a scroll area, centred by the page padding). The shortcuts of its controls act
// while it is the top page of its stack.
class GenFormPage : public GenPage {
    Q_OBJECT
public:
    GenFormPage(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller,
                QWidget* parent = nullptr);
    ~GenFormPage() override;

    void rebuildPage() override;

    const std::shared_ptr<FormPageModel>& model() const { return model_; }
    FormLayoutWidget* layoutWidget() const { return layout_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The padding around the controls (the page padding).
    QMargins contentMargins() const;
    // The page the flows run on (unmounted while the page is on no stack).
    PageRef pageRef() const;

    struct Fields;

protected:
    void argumentsChanged() override;
    std::optional<TitleBar::Args> titleBarArgs() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void placeContent();
    void holdOpenRecord(const GenFormArguments* arguments);
    bool handleShortcut(QObject* receiver, QKeyEvent* event);

    std::shared_ptr<FormPageModel> model_;
    std::shared_ptr<Fields> fields_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* topBlank_ = nullptr;
    FormLayoutWidget* layout_ = nullptr;
    bool relayoutPending_ = false;
    // The bar last set on the scaffold (none inside: no bar); unset: set it on the next redraw.
    std::optional<std::optional<FormPageBar>> shownBar_;
    // The route's arguments last taken: shown again (a page above it closed), they are not retaken.
    std::optional<GenFormArguments> routeTaken_;
    // The key press seen last and where, so that its way up to the parents is not a second press.
    KeyPressTracker presses_;
    // The record shown in the card counts as open for editing until the card shows another
    // one, closes (no arguments) or goes away; a new record (no id yet) holds nothing.
    OpenRecords::Handle openRecord_;
};

}  // namespace neska
