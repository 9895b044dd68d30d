#include "ui/simple_form_generator/gen/pages/gen_form_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_primitives.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/controls_to_widget.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/text_controls.h"
#include "ui/simple_form_generator/gen/ui/shared/app_scaffold.h"
#include "ui/simple_form_generator/gen/ui/shared/buttons.h"
#include "ui/simple_form_generator/gen/ui/shared/text_field_with_replacement.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

// The form of the page behind its form key: the field renderers register in it.
struct GenFormPage::Fields : GenFormFields {
    QPointer<FormLayoutWidget> layout;
};

namespace {

Task<void> formPageTrigger(PageRef page, GenControlPtr control, GenControls controls,
                           std::optional<std::int64_t> objectId) {
    co_await FormPageModel::triggerControlAction(page, std::move(control), std::move(controls), objectId);
}

Task<void> formPageCommandOn(std::weak_ptr<FormPageModel> weak, QPointer<GenFormPage> view,
                             std::optional<std::int64_t> value, std::optional<std::string> command,
                             GenControlPtr control) {
    std::shared_ptr<FormPageModel> model = weak.lock();
    if (!model || !view) co_return;
    co_await FormPageModel::updateObjectId(model, view->pageRef(), value, std::move(command), std::move(control));
}

Task<std::int64_t> formPageSaveOn(std::weak_ptr<FormPageModel> weak, QPointer<GenFormPage> view) {
    std::shared_ptr<FormPageModel> model = weak.lock();
    if (!model || !view) co_return std::int64_t{0};
    FormCommandAnswer answer =
        co_await FormPageModel::updateObjectId(model, view->pageRef(), std::nullopt, std::string("SAVE"), nullptr);
    const std::int64_t id = std::holds_alternative<std::int64_t>(answer) ? std::get<std::int64_t>(answer) : 0;
    co_return id;
}

}  // namespace

GenFormPage::GenFormPage(std::shared_ptr<TranslationService> translation, std::shared_ptr<GenController> controller,
                         QWidget* parent)
    : GenPage(std::move(controller), std::move(translation), parent),
      model_(std::make_shared<FormPageModel>(translation_, controller_)),
      fields_(std::make_shared<Fields>()) {
    setObjectName("GenFormPage");
    setProperty(kOwnsShortcutsProperty, true);
    scaffold_->setDrawerDragEnabled(true);
    scaffold_->setBackgroundColors(model_->backgroundColors());
    model_->setFormFields(fields_);

    scroll_ = new QScrollArea();
    scroll_->setObjectName("formScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget(scroll_);
    content_->setObjectName("formContent");
    column_ = new QVBoxLayout(content_);
    column_->setSpacing(0);
    column_->setAlignment(Qt::AlignTop);
    topBlank_ = new QWidget(content_);
    topBlank_->setObjectName("formTopBlank");
    column_->addWidget(topBlank_);

    std::weak_ptr<FormPageModel> weak = model_;
    QPointer<GenFormPage> self(this);
    FormLayoutContext context;
    context.translation = translation_;
    context.controller = controller_;
    context.formKey = model_->formKey();
    context.onCommand = [weak, self](std::optional<std::int64_t> value, std::optional<std::string> command,
                                     GenControlPtr control) -> Task<void> {
        return formPageCommandOn(weak, self, value, std::move(command), std::move(control));
    };
    context.saveForm = [weak, self]() -> Task<std::int64_t> { return formPageSaveOn(weak, self); };
    context.argsOf = [weak](GenControlPtr control) -> std::optional<GenArgs> {
        std::shared_ptr<FormPageModel> model = weak.lock();
        if (!model || !control || !control->getArgs) return std::nullopt;
        return control->getArgs(model->controls());
    };
    layout_ = new FormLayoutWidget(std::move(context), LayoutOptions{}, content_);
    fields_->layout = layout_;
    column_->addWidget(layout_);
    auto* bottom = new QWidget(content_);
    bottom->setObjectName("formBottomBlank");
    bottom->setFixedHeight(20);
    column_->addWidget(bottom);
    column_->addStretch(1);
    scroll_->setWidget(content_);
    // setWidget fills the content's background; the page's own colours show through instead.
    content_->setAutoFillBackground(false);
    scaffold_->setBody(scroll_);
    title_ = nullptr;
    qApp->installEventFilter(this);
}

GenFormPage::~GenFormPage() { qApp->removeEventFilter(this); }

PageRef GenFormPage::pageRef() const {
    PageHost* host = PageStack::hostFor(this);
    return host ? host->ref() : PageRef{};
}

QMargins GenFormPage::contentMargins() const { return column_->contentsMargins(); }

void GenFormPage::holdOpenRecord(const GenFormArguments* arguments) {
    OpenRecords::Handle next;
    if (arguments && arguments->objectId > 0) {
        auto form = GenListForm::getRegistered(arguments->tableName);
        std::string className = form ? form->recordClassName() : std::string();
        if (!className.empty()) next = OpenRecords::open(className, arguments->objectId);
    }
    // Taken before the previous one is let go: the same record shown again never looks closed.
    openRecord_ = std::move(next);
}

std::optional<TitleBar::Args> GenFormPage::titleBarArgs() const {
    if (!model_ || !model_->hasArguments() || !model_->hasTitleBar()) return std::nullopt;
    const bool developer = developerMode();
    const FormPageBar bar = model_->titleBar(canGoBack(), developer);
    TitleBar::Args args = baseTitleBar(bar.title);
    args.isDeveloperMode = bar.isDeveloperMode;
    args.showBack = bar.showBack;
    args.showMenu = bar.showMenu;
    args.hideSyncIcon = bar.hideSyncIcon;
    args.hideWarningIcon = bar.hideWarningIcon;
    std::shared_ptr<FormPageModel> model = model_;
    QPointer<const GenFormPage> self(this);
    // The title bar's actions run under the page's busy token already.
    args.onBack = [self, model] {
        if (!self) return;
        startAction(self->pageRef(), [model](PageRef page) { return FormPageModel::leaveSteps(model, page); });
    };
    if (bar.hasSave) args.onSave = [model](PageRef page) { return FormPageModel::saveSteps(model, page); };
    if (bar.hasDelete) args.onDelete = [model](PageRef page) { return FormPageModel::deleteSteps(model, page); };
    if (bar.hasClear)
        args.onClear = [self] {
            if (self) FormPageModel::clear(self->pageRef());
        };
    if (developer)
        args.onPluginCode = [self] {
            if (!self) return;
            PageRef page = self->pageRef();
            if (!page.mounted()) return;
            spawn(FormPageModel::pluginCode(page), reportWidgetFailure(page, "The plug-in list did not open"));
        };
    return args;
}

void GenFormPage::argumentsChanged() {
    const GenFormArguments* route = formArguments();
    if (!route) {
        holdOpenRecord(nullptr);
        return;
    }
    const bool held = model_->hasArguments();
    const bool fresh = !routeTaken_ || !(*routeTaken_ == *route);
    if (fresh) {
        routeTaken_ = *route;
        model_->setArguments(*route);
    }
    // The base class has just set a bar of its own.
    shownBar_.reset();
    redraw();
    if (!fresh && !model_->controls().empty()) return;
    PageRef page = pageRef();
    // Another record on a page that was showing one: its controls are loaded again.
    spawn(FormPageModel::fetchControls(model_, page, held && fresh),
          reportWidgetFailure(page, "The form's controls did not load"));
}

void GenFormPage::rebuildPage() {
    // The model's arguments, not the route's: the page may have moved to another record or sub-form.
    if (!formArguments() || !model_->hasArguments()) return;
    redraw();
}

void GenFormPage::redraw() {
    holdOpenRecord(&model_->arguments());
    // A rebuild that leaves the bar's look and actions as they are keeps the bar's widgets.
    std::optional<FormPageBar> bar;
    if (model_->hasTitleBar()) bar = model_->titleBar(canGoBack(), developerMode());
    if (!shownBar_ || *shownBar_ != bar) {
        scaffold_->setTitleBar(titleBarArgs());
        shownBar_ = bar;
    }
    scaffold_->setBackgroundColors(model_->backgroundColors());
    topBlank_->setFixedHeight(int(model_->topBlank()));
    placeContent();
    LayoutOptions options;
    options.arguments = model_->arguments();
    options.focusFieldName = model_->focusFieldName();
    options.maxWidth = model_->property().formMaxWidth;
    options.screen = ScreenMetrics{double(width()), double(height())};
    options.developerMode = developerMode();
    options.embedded = true;
    // The renderers take the new controls in place when the structure is the same.
    layout_->setControls(model_->controls(), {}, std::move(options));
}

void GenFormPage::placeContent() {
    const double maxWidth = model_->hasArguments() ? model_->property().formMaxWidth : 1000;
    const EdgeInsets padding =
        AppPadding{.rightOnPhone = true, .maxWidth = maxWidth}.getPadding(ScreenMetrics{double(width()), double(height())});
    // Whole pixels that add up to the two sides: the column keeps its width on odd widths.
    const int left = int(std::floor(padding.left));
    const int right = int(std::lround(padding.left + padding.right)) - left;
    column_->setContentsMargins(left, int(padding.top), right, int(padding.bottom));
}

void GenFormPage::resizeEvent(QResizeEvent* event) {
    GenPage::resizeEvent(event);
    if (!model_->hasArguments() || !formArguments()) return;
    placeContent();
    // The boxes of the layout follow the page's size; one new plan for a burst of resizes, taken
    // in place while the structure stays the same.
    if (relayoutPending_) return;
    relayoutPending_ = true;
    QPointer<GenFormPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->relayoutPending_ = false;
        const ScreenMetrics now{double(self->width()), double(self->height())};
        const ScreenMetrics& laid = self->layout_->options().screen;
        if (self->formArguments() && (laid.width != now.width || laid.height != now.height)) self->redraw();
    });
}

bool GenFormPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    if (!presses_.isNewPress(watched, event)) return false;
    return handleShortcut(watched, static_cast<QKeyEvent*>(event));
}

bool GenFormPage::handleShortcut(QObject* receiver, QKeyEvent* event) {
    if (event->isAutoRepeat() || !receiver || !receiver->isWidgetType()) return false;
    // Keys of another window (a pop-up over the page) are not the page's, nor those of a page
    // under the top one.
    auto* from = static_cast<QWidget*>(receiver);
    if (from->window() != window() || !from->isVisible()) return false;
    // A text replacement's pop-up takes Enter, Tab and the other accept keys of its field.
    if (from->property(TextReplacementDriver::kKeysTakenProperty).toBool()) return false;
    if (!formArguments() || !widgetOnTopPage(this)) return false;
    const Qt::KeyboardModifiers m = event->modifiers();
    ShortcutPress press{keyLabelOf(event->key()), m.testFlag(Qt::AltModifier), m.testFlag(Qt::ControlModifier),
                        m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::MetaModifier)};
    GenControlPtr control = model_->shortcutControl(press);
    if (!control) return false;
    // A button's key presses the button: its answer is shown as a click's is.
    if (auto* button = layoutWidget() ? qobject_cast<ButtonControl*>(layoutWidget()->renderer(control->fieldName)) : nullptr;
        button && button->button()) {
        button->button()->press();
        return true;
    }
    const GenControls controls = model_->controls();
    const std::optional<std::int64_t> objectId = model_->arguments().objectId;
    // Ignored (and eaten) while another action of the page runs.
    startAction(pageRef(), [control, controls, objectId](PageRef page) {
        return formPageTrigger(page, control, controls, objectId);
    });
    return true;
}

}  // namespace neska
