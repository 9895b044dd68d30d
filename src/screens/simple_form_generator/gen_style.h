#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace neska {

// A colour as 0xAARRGGBB, the form the screens give their colours in.
using ArgbColor = std::uint32_t;

enum class GenTextAlign { left, right, center, justify, start, end };

// The parts of a text style that screens set; what is absent takes the kind's standard look.
struct TextStyle {
    std::optional<ArgbColor> color;
    std::optional<ArgbColor> backgroundColor;
    std::optional<double> fontSize;
    // 100 to 900; 400 is normal, 700 bold.
    std::optional<int> fontWeight;
    std::optional<std::string> fontFamily;
    bool italic = false;
    // A link's look.
    bool underline = false;

    bool operator==(const TextStyle&) const = default;
};

// Insets around a content, in logical pixels.
struct EdgeInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static EdgeInsets all(double v) { return {v, v, v, v}; }
    static EdgeInsets symmetric(double horizontal, double vertical) {
        return {horizontal, vertical, horizontal, vertical};
    }
    bool operator==(const EdgeInsets&) const = default;
};

// An icon of the Material Design icon font, by the name the screens use ("edit", "save"), with an
// optional colour.
struct GenIcon {
    std::string name;
    std::optional<ArgbColor> color;

    bool operator==(const GenIcon&) const = default;
};

}  // namespace neska
