#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_control.h"

namespace neska {

// One column of a card: its controls, top to bottom.
struct GenCardColumn {
    std::string uniqueId;
    int width = 0;
    WidthType widthType = WidthType::variablePercentage;
    GenControls controls;

    // uniqueId empty: a new random UUID.
    GenCardColumn(GenControls controls, int width, WidthType widthType, std::string uniqueId = {});
    // width pixels wide.
    static GenCardColumn fixedWidth(GenControls controls, int width);
    // width percent of the card.
    static GenCardColumn variableWidth(GenControls controls, int width);
};

// The named arguments of a card action.
struct GenCardActionArgs {
    std::optional<std::string> pluginOnPressed;
    // Absent: white text.
    std::optional<TextStyle> textStyle;
    std::string uniqueId;
};

// One slide action of a card.
struct GenCardAction {
    std::string uniqueId;
    std::string label;
    TextStyle textStyle;
    std::optional<GenIcon> icon;
    ArgbColor backColor = 0;
    std::function<Task<std::string>()> onPressed;
    // The plug-in function the plug-in runtime runs for this action.
    std::optional<std::string> pluginOnPressed;

    using Args = GenCardActionArgs;
    GenCardAction(ArgbColor backColor, std::optional<GenIcon> icon, std::string label,
                  std::function<Task<std::string>()> onPressed, Args args = {});
};

// The named arguments of a card. Absent colours: white, grey 0xFFE0E0E0 under the pointer, grey
// 0xFFBDBDBD pressed; uniqueId empty: a new random UUID.
struct GenCardArgs {
    std::vector<GenCardAction> actions;
    std::optional<std::vector<ArgbColor>> backColor;
    std::optional<std::vector<ArgbColor>> backColorOver;
    std::optional<std::vector<ArgbColor>> backColorPressed;
    int index = 0;
    bool isDraggable = false;
    std::string uniqueId;
};

// Where a list whose order allows it continues: after the record with that sort value and
// record id (the id orders the records of one sort value).
struct GenPageKey {
    std::string value;
    std::int64_t id = 0;
    bool operator==(const GenPageKey&) const = default;
};

// One row of a list page (and of a list or card control).
struct GenCard {
    std::string uniqueId;
    std::int64_t objectId = 0;
    int index = 0;
    std::vector<GenCardColumn> columns;
    std::vector<ArgbColor> backColor;
    std::vector<ArgbColor> backColorPressed;
    std::vector<ArgbColor> backColorOver;
    std::vector<GenCardAction> actions;
    bool isDraggable = false;
    // Run with the card's objectId when it is tapped; the text is a command text.
    GenSelect select;
    // Run on this card when another card of its list is dropped on it.
    std::function<Task<std::string>(GenCardPtr dragged)> onDrop;
    // On the last card of a page: the key the next page starts after; none: the list pages by
    // offset.
    std::optional<GenPageKey> pageKey;

    using Args = GenCardArgs;
    GenCard(std::vector<GenCardColumn> columns, std::int64_t objectId, Args args = {});
    static GenCardPtr make(std::vector<GenCardColumn> columns, std::int64_t objectId, Args args = {}) {
        return std::make_shared<GenCard>(std::move(columns), objectId, std::move(args));
    }
};

using GenCards = std::vector<GenCardPtr>;

}  // namespace neska
