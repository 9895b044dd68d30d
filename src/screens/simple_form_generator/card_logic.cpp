#include "screens/simple_form_generator/card_logic.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/services/translation_service.h"

namespace neska {

namespace {

// What a card without colours of its own shows (the card's defaults).
constexpr ArgbColor kCardWhite = 0xFFFFFFFF;
constexpr ArgbColor kCardOver = 0xFFE0E0E0;
constexpr ArgbColor kCardPressed = 0xFFBDBDBD;

// On a phone the fixed allowance grows by these; on a larger screen by 20 without a preview.
constexpr double kCardPhoneInListAllowance = 36;
constexpr double kCardPhoneAllowance = 8;
constexpr double kCardWideAllowance = 20;

constexpr double kCardSlideFew = 0.4;
constexpr double kCardSlideMany = 0.7;
constexpr std::size_t kCardFewActions = 2;

constexpr const char* kCardUpdateSingle = "UPDATE_SINGLE_GEN_CARD";

ArgbColor firstOr(const std::vector<ArgbColor>& colors, ArgbColor fallback) {
    return colors.empty() ? fallback : colors.front();
}

// A handler that does nothing, for a card whose page gave none.
Task<void> cardNoCommand(std::optional<std::int64_t>, std::optional<std::string>, GenControlPtr) { co_return; }

GenCommandHandler handlerOf(const CardLogic& card) {
    if (card.onCommand) return card.onCommand;
    return GenCommandHandler(&cardNoCommand);
}

// A command a column control answered, as the text reader hands it on.
Task<void> columnCommandOf(std::shared_ptr<CardLogic> self, PageRef page, std::optional<std::int64_t> objectId,
                           std::optional<std::string> command) {
    co_await CardLogic::onColumnCommand(std::move(self), std::move(page), objectId, std::move(command));
}

std::string readWith(const CardLogic& card, std::string text, GenControlPtr control) {
    if (!card.readText) return text;
    return card.readText(std::move(text), handlerOf(card), std::move(control));
}


}  // namespace

CardWidths CardLogic::widths() const {
    CardWidths out;
    if (!card) return out;
    const bool onPhone = phone();
    double f = 0;
    for (const GenCardColumn& column : card->columns)
        if (column.widthType == WidthType::fixedPixels) f += column.width;
    if (onPhone)
        f += inListControl ? kCardPhoneInListAllowance : kCardPhoneAllowance;
    else if (!previewShown)
        f += kCardWideAllowance;
    out.fixedAllowance = f;

    const bool half = previewShown && !onPhone;
    const double allowance = f == 0 ? kCardWideAllowance : f;
    const double b = (previewShown || onPhone) ? 10 : 20;
    double available = screen.width;
    if (viewportWidth) {
        available = *viewportWidth;
    } else if (half) {
        available /= 2;
    } else {
        const EdgeInsets p = padding.getPadding(screen);
        available -= p.left + p.right;
    }
    const double trim = (!half && !inListControl) ? 2 : 10;
    out.columns.reserve(card->columns.size());
    for (const GenCardColumn& column : card->columns) {
        if (column.widthType == WidthType::fixedPixels) {
            out.columns.push_back({static_cast<double>(column.width), 0, true});
        } else {
            const double e = (available - allowance - b) * column.width / 100;
            out.columns.push_back({e - trim, 4, false});
        }
    }
    return out;
}

ArgbColor CardLogic::backgroundColor() const {
    if (!card) return kCardWhite;
    if (isFocused || isSelected) return firstOr(card->backColorOver, kCardOver);
    return firstOr(card->backColor, kCardWhite);
}

CardLook CardLogic::look() const {
    CardLook out;
    out.background = backgroundColor();
    out.pressed = card ? firstOr(card->backColorPressed, kCardPressed) : kCardPressed;
    out.hover = card ? firstOr(card->backColorOver, kCardOver) : kCardOver;
    out.bottomLine = isLast;
    out.sideBorders = embedded;
    if (developerMode && card) out.tooltip = "objectId: " + std::to_string(card->objectId);
    return out;
}

std::optional<CardSlideLook> CardLogic::slideLook() const {
    if (!card || card->actions.empty()) return std::nullopt;
    CardSlideLook out;
    out.key = std::to_string(card->objectId);
    out.extentRatio = card->actions.size() <= kCardFewActions ? kCardSlideFew : kCardSlideMany;
    out.actions.reserve(card->actions.size());
    for (const GenCardAction& action : card->actions) {
        CardActionLook one;
        one.background = action.backColor;
        one.icon = action.icon;
        one.label = action.label;
        one.style = action.textStyle;
        out.actions.push_back(std::move(one));
    }
    return out;
}

CardFocusStep CardLogic::focusChanged(bool hasFocus) {
    isFocused = hasFocus;
    CardFocusStep step;
    step.startTap = hasFocus && !phone() && !noTapOnFocus && !embedded;
    step.moveFocusOn = hasFocus && ownerControl && !ownerControl->isVisible;
    return step;
}

std::string CardLogic::tableName() const {
    if (const auto* l = std::get_if<GenListArguments>(&arguments)) return l->tableName;
    if (const auto* f = std::get_if<GenFormArguments>(&arguments)) return f->tableName;
    return {};
}

std::string CardLogic::parentTableName() const {
    if (const auto* l = std::get_if<GenListArguments>(&arguments)) return l->parentTableName;
    if (const auto* f = std::get_if<GenFormArguments>(&arguments)) return f->parentTableName;
    return {};
}

std::int64_t CardLogic::parentId() const {
    if (const auto* l = std::get_if<GenListArguments>(&arguments)) return l->parentId;
    if (const auto* f = std::get_if<GenFormArguments>(&arguments)) return f->parentId;
    return 0;
}

bool CardLogic::isSelect() const {
    if (const auto* l = std::get_if<GenListArguments>(&arguments)) return l->isSelect;
    if (const auto* f = std::get_if<GenFormArguments>(&arguments)) return f->isSelect;
    return false;
}

std::optional<GenArgs> CardLogic::getArgs() const {
    if (const auto* l = std::get_if<GenListArguments>(&arguments)) return l->getArgs;
    if (const auto* f = std::get_if<GenFormArguments>(&arguments)) return f->getArgs;
    return std::nullopt;
}

GenControlPtr CardLogic::listControl() const {
    if (const auto* l = std::get_if<GenListArguments>(&arguments)) return l->control;
    return nullptr;
}

GenControls CardLogic::columnControls() const {
    GenControls out;
    if (!card) return out;
    for (const GenCardColumn& column : card->columns)
        for (const GenControlPtr& c : column.controls)
            if (c && c->isVisible && c->validate) out.push_back(c);
    return out;
}

GenControlPtr CardLogic::firstColumnControl() const {
    GenControls controls = columnControls();
    return controls.empty() ? nullptr : controls.front();
}

const GenCardColumn* CardLogic::columnOf(const GenControlPtr& control) const {
    if (!card || !control) return nullptr;
    for (const GenCardColumn& column : card->columns)
        for (const GenControlPtr& c : column.controls)
            if (c == control) return &column;
    return nullptr;
}

// The flows. Each public flow takes the page's busy token first; the steps run under it.

Task<void> CardLogic::onTap(std::shared_ptr<CardLogic> self, PageRef page, CardTapCause cause) {
    // A preview is a read, not an action: held across a preview that waits on a background job,
    // the token made the page drop the Enter that chooses the card.
    std::optional<ActionGate::Busy> busy;
    if (cause != CardTapCause::focus && cause != CardTapCause::refresh) {
        busy = page.tryBeginAction();
        if (!busy) co_return;
    }
    if (!self || !self->card) co_return;
    co_await tapSteps(self, page, cause);
}

Task<bool> CardLogic::onSelect(std::shared_ptr<CardLogic> self, PageRef page) {
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy || !self || !self->card) co_return false;
    const bool done = co_await selectSteps(self, page);
    co_return done;
}

Task<void> CardLogic::onNextForm(std::shared_ptr<CardLogic> self, PageRef page, std::optional<GenArgs> args) {
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy || !self || !self->card) co_return;
    co_await nextFormSteps(self, page, std::move(args));
}

Task<void> CardLogic::onKey(std::shared_ptr<CardLogic> self, PageRef page, CardKey key) {
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy || !self || !self->card) co_return;
    // Beside the preview of this very record, Enter only chooses it: reading the preview again
    // would hold the page for nothing while the one shown is already there to use.
    if (key != CardKey::space && self->splitView && self->isSelected && !self->phone() && !self->embedded &&
        !self->card->select && !self->ownerControl) {
        co_await selectSteps(self, page);
        co_return;
    }
    if (key == CardKey::space) {
        // Space presses what a click inside the card would: its control, such as a tick.
        if (GenControlPtr control = self->firstColumnControl()) {
            co_await columnControlSteps(self, page, std::move(control));
            co_return;
        }
    }
    const bool acted = co_await tapSteps(self, page, CardTapCause::key);
    if (key == CardKey::space) co_return;
    // Enter chooses the record the tap previewed, under the same token; a tap that already chose,
    // ran the card's select, or opened or closed a page is not followed by a second choice.
    if (acted || !page.mounted()) co_return;
    if (!self->embedded && self->previewShown) co_await selectSteps(self, page);
}

Task<void> CardLogic::onDoubleTap(std::shared_ptr<CardLogic> self, PageRef page) {
    if (!self || !self->card || self->phone()) co_return;
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy) co_return;
    co_await selectSteps(self, page);
}

Task<void> CardLogic::onActionPressed(std::shared_ptr<CardLogic> self, PageRef page, std::size_t index) {
    if (!self || !self->card || index >= self->card->actions.size()) co_return;
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy) co_return;
    // A copy: the card's action list may be replaced while the action runs.
    std::function<Task<std::string>()> pressed = self->card->actions[index].onPressed;
    if (!pressed) co_return;
    std::string answer = co_await pressed();
    if (!page.mounted()) co_return;
    std::string message = readWith(*self, std::move(answer), self->ownerControl);
    if (message.empty() || !page.mounted()) co_return;
    // The button sits on the card's own page: its message goes there.
    co_await page.popup(okPopup(std::move(message)));
}

Task<void> CardLogic::onColumnControl(std::shared_ptr<CardLogic> self, PageRef page, GenControlPtr control) {
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy || !self || !self->card || !control || !control->validate) co_return;
    co_await columnControlSteps(self, page, std::move(control));
}

Task<void> CardLogic::columnControlSteps(std::shared_ptr<CardLogic> self, PageRef page, GenControlPtr control) {
    const GenCardColumn* column = self->columnOf(control);
    if (!column || !control->validate) co_return;
    // Copies: the card may be replaced while the action runs.
    GenControls controls = column->controls;
    GenValidate pressed = control->validate;
    std::string answer = co_await pressed(std::move(controls), page);
    if (!page.mounted()) co_return;
    std::string message = answer;
    if (self->readText) {
        GenCommandHandler toColumn = [self, page](std::optional<std::int64_t> objectId,
                                                  std::optional<std::string> command, GenControlPtr) {
            return columnCommandOf(self, page, objectId, std::move(command));
        };
        message = self->readText(std::move(answer), toColumn, control);
    }
    if (message.empty() || !page.mounted()) co_return;
    co_await page.popup(okPopup(std::move(message)));
}

Task<bool> CardLogic::onColumnCommand(std::shared_ptr<CardLogic> self, PageRef page,
                                      std::optional<std::int64_t> objectId, std::optional<std::string> command) {
    if (!self || !page.mounted()) co_return false;
    if (command && *command == kCardUpdateSingle) {
        spawn(onTap(self, page, CardTapCause::refresh), {});
        if (self->reload) self->reload();
    }
    // -1 is the layout's "no record": the handler gets no id rather than a false one.
    if (objectId && *objectId == -1) objectId.reset();
    co_await handlerOf(*self)(objectId, std::move(command), nullptr);
    if (!page.mounted()) co_return false;
    if (self->redraw) self->redraw();
    co_return false;
}

Task<bool> CardLogic::tapSteps(std::shared_ptr<CardLogic> self, PageRef page, CardTapCause cause) {
    const bool previewOnly = cause == CardTapCause::focus || cause == CardTapCause::refresh;
    const std::int64_t id = self->card->objectId;
    if (!page.mounted()) co_return false;
    // On a phone a tap chooses first; a preview-only tap never chooses.
    if (self->phone() && !previewOnly) {
        const bool done = co_await selectSteps(self, page);
        if (done || !page.mounted()) co_return true;
    }
    if (self->card->select) {
        if (previewOnly) co_return false;
        GenSelect select = self->card->select;
        std::optional<std::string> answer = co_await select(page, id);
        if (page.mounted()) co_await handleResult(self, page, std::move(answer));
        co_return true;
    }
    if (!self->controller) co_return false;
    const GenProperty property = self->controller->genGetProperty(self->tableName());
    if (!property.listForm) co_return false;

    const GenControlPtr owner = self->ownerControl;
    if (owner && owner->select && !previewOnly) {
        GenSelect select = owner->select;
        std::optional<std::string> answer = co_await select(page, id);
        if (!page.mounted()) co_return true;
        std::string message = readWith(*self, answer.value_or(std::string()), owner);
        if (!message.empty()) {
            PageRef where = self->pageContext.value_or(page);
            co_await where.popup(okPopup(std::move(message)));
            co_return true;
        }
    }
    if (owner && owner->controlType == GenControlType::genCard && owner->childTableName.empty()) co_return false;

    std::optional<GenArgs> b;
    if (owner && !owner->childTableName.empty() && owner->getArgs) {
        if (self->argsOf) b = self->argsOf(owner);
        if (!b) b = owner->getArgs(GenControls{});
    }

    GenRequest r;
    r.isSelect = self->isSelect();
    r.objectId = id;
    r.args = b ? b : self->getArgs();
    r.context = page;
    const std::string table = owner ? owner->childTableName : self->tableName();
    const std::uint64_t turn = self->previewTurns ? ++*self->previewTurns : 0;
    GenControls preview = co_await self->controller->genPreviewGetControls(table, std::move(r));
    if (!page.mounted()) co_return true;

    if (!preview.empty()) {
        // A later tap of the list asked for its own preview meanwhile: this one would cover it.
        const bool stale = self->previewTurns && *self->previewTurns != turn;
        if (self->onPreview && !stale) {
            self->onPreview(std::move(preview), id);
            self->previewShown = true;
        }
        co_return false;
    }
    // A preview-only tap neither picks the record nor opens its form.
    if (previewOnly) co_return false;
    if (self->listControl()) {
        page.close(PageResult{id});
        co_return true;
    }
    co_await nextFormSteps(self, page, std::move(b));
    co_return true;
}

Task<bool> CardLogic::selectSteps(std::shared_ptr<CardLogic> self, PageRef page) {
    // The view may have dropped its card while an earlier step waited.
    if (!page.mounted() || !self->card) co_return false;
    const std::int64_t id = self->card->objectId;
    if (self->card->select) {
        GenSelect select = self->card->select;
        std::optional<std::string> answer = co_await select(page, id);
        if (page.mounted()) co_await handleResult(self, page, std::move(answer));
        co_return true;
    }
    if (self->isSelect()) {
        // Only the card's own page closes, whatever page shows its pop-ups.
        page.close(PageResult{id});
        co_return true;
    }
    const GenControlPtr owner = self->ownerControl;
    if (owner && owner->select) {
        GenSelect select = owner->select;
        std::optional<std::string> answer = co_await select(page, id);
        if (page.mounted()) co_await handleResult(self, page, std::move(answer));
        co_return true;
    }
    co_return false;
}

Task<void> CardLogic::nextFormSteps(std::shared_ptr<CardLogic> self, PageRef page, std::optional<GenArgs> args) {
    if (!self->controller || !self->card || !page.mounted()) co_return;
    const std::int64_t id = self->card->objectId;
    const GenControlPtr owner = self->ownerControl;
    const std::string table = owner ? owner->childTableName : self->tableName();
    const std::string parentTable = self->parentTableName();
    const std::int64_t parentId = owner ? owner->parentId : self->parentId();

    GenRequest r;
    r.args = args ? args : self->getArgs();
    r.objectId = id;
    r.parentId = parentId;
    r.parentTableName = parentTable;
    r.context = page;
    std::string title = co_await self->controller->genFormGetTitle(table, std::move(r));
    if (!page.mounted()) co_return;

    GenFormArguments form;
    form.objectId = id;
    form.title = std::move(title);
    form.tableName = table;
    form.parentTableName = parentTable;
    form.parentId = parentId;
    form.isSelect = self->isSelect();
    form.getArgs = self->getArgs();
    form.hasTitleBar = true;
    PageResult result = co_await page.push(RouteSettings{"/gen_form", std::move(form)});
    if (!page.mounted()) co_return;
    const auto* text = std::get_if<std::string>(&result);
    if (!text || *text != "REFRESH") co_return;

    // The cards reload around this record.
    co_await handlerOf(*self)(id, std::string("REFRESH_GEN_CARDS"), nullptr);
    if (!page.mounted()) co_return;
    if (owner && owner->refresh) {
        GenRefresh refresh = owner->refresh;
        std::optional<std::string> answer = co_await refresh(id);
        if (!page.mounted()) co_return;
        std::string message = readWith(*self, answer.value_or(std::string()), owner);
        if (!message.empty()) {
            PageRef where = self->pageContext.value_or(page);
            co_await where.popup(okPopup(std::move(message)));
            if (!page.mounted()) co_return;
        }
    }
    if (self->redraw) self->redraw();
}

Task<void> CardLogic::handleResult(std::shared_ptr<CardLogic> self, PageRef page, std::optional<std::string> answer) {
    if (!answer) co_return;
    std::string message = readWith(*self, std::move(*answer), self->ownerControl);
    if (message.empty() || !page.mounted()) co_return;
    PageRef where = self->pageContext.value_or(page);
    co_await where.popup(okPopup(std::move(message)));
}

}  // namespace neska
