/*
 * Pastes defined texts over the "@NAME" references of a layout text in one left-to-right pass, and
 * keeps the list of defines that this pass reads. The list holds one entry per name when it is
 * filled through defineLayoutVariable. The resolver sorts pointers into that list, so the caller's
 * order stays as it was.
 */
#include "logic/layout/layout_variables.h"

#include <algorithm>

namespace neska {

namespace {

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

LayoutTooLarge::LayoutTooLarge()
    : std::length_error("The layout's defines expand to more than " + std::to_string(kMaxLayoutExpansion >> 20) + " MB") {}

std::string resolveLayoutVariables(const std::string& text, const LayoutDefines& defines) {
    if (defines.empty() || text.find('@') == std::string::npos) return text;
    // Longest first, so that of two names where one begins the other the longer one is taken.
    std::vector<const std::pair<std::string, std::string>*> byLength;
    for (const auto& d : defines)
        if (!d.first.empty()) byLength.push_back(&d);
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const auto* a, const auto* b) { return a->first.size() > b->first.size(); });
    std::string out;
    out.reserve(text.size());
    size_t pasted = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '@') {
            out += text[i++];
            continue;
        }
        const std::pair<std::string, std::string>* found = nullptr;
        for (const auto* d : byLength) {
            const std::string& name = d->first;
            if (text.compare(i + 1, name.size(), name) != 0) continue;
            const size_t end = i + 1 + name.size();
            // With only "pad5" defined, "@pad5left" matches the name but goes on with 'l', so it
            // stays as written, while "@pad5-" pastes the text and keeps the '-'.
            if (end < text.size() && isNameChar(text[end])) continue;
            found = d;
            break;
        }
        if (!found) {
            out += text[i++];
            continue;
        }
        // A pasted text is not read again for references.
        pasted += found->second.size();
        // Only pasted text counts, not the layout's own characters. The check stands before the
        // append, so the output stays within the text's size plus the limit.
        if (pasted > kMaxLayoutExpansion) throw LayoutTooLarge();
        out += found->second;
        i += 1 + found->first.size();
    }
    return out;
}

void defineLayoutVariable(LayoutDefines& defines, const std::string& name, std::string text) {
    for (auto& d : defines) {
        if (d.first == name) {
            d.second = std::move(text);
            return;
        }
    }
    defines.emplace_back(name, std::move(text));
}

}  // namespace neska
