/*
 * Keeps the fields that make up a form page and runs them through a save: first the save hooks,
 * then the rules, then the focus on the first failure. registerField hands back a Registration
 * whose destructor takes the field out again, matched by a number and not by its name. The
 * Registration reaches the form through a weak_ptr, so either of the two may go first.
 */
#include "screens/simple_form_generator/page_commands.h"

#include <algorithm>

namespace neska {

GenFormFields::Registration::Registration(Registration&& other) noexcept
    : form_(std::move(other.form_)), id_(other.id_) {
    other.id_ = 0;
}

// Assigning a new registration over the old one keeps the new field: registering "a" again makes
// id 2 and erases id 1, then reset() here asks for id 1 and finds nothing.
GenFormFields::Registration& GenFormFields::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        reset();
        form_ = std::move(other.form_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

GenFormFields::Registration::~Registration() { reset(); }

void GenFormFields::Registration::reset() {
    if (id_ == 0) return;
    if (std::shared_ptr<GenFormFields> form = form_.lock()) form->unregister(id_);
    form_.reset();
    id_ = 0;
}

GenFormFields::Registration GenFormFields::registerField(std::string name, GenFormField field) {
    // A field registering again under a name takes the place of the one before, as a redraw does.
    std::erase_if(entries_, [&](const Entry& e) { return e.name == name; });
    // Ids start at 1, which leaves 0 free to mean an empty Registration.
    const std::uint64_t id = ++nextId_;
    entries_.push_back(Entry{id, std::move(name), std::move(field)});
    return Registration(weak_from_this(), id);
}

void GenFormFields::unregister(std::uint64_t id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

const GenFormFields::Entry* GenFormFields::find(const std::string& name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

bool GenFormFields::hasField(const std::string& name) const { return find(name) != nullptr; }

std::optional<std::string> GenFormFields::validateField(const std::string& name) const {
    const Entry* e = find(name);
    if (!e) return std::nullopt;
    if (!e->field.validate) return std::string();
    return e->field.validate().value_or(std::string());
}

std::vector<std::string> GenFormFields::fieldNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const Entry& e : entries_) names.push_back(e.name);
    return names;
}

bool GenFormFields::validateAndSave() {
    // A hook may redraw and so register or drop fields: the walks go over copies.
    const std::vector<Entry> saved = entries_;
    for (const Entry& e : saved)
        if (e.field.onSaved) e.field.onSaved();
    // Copied again after the save hooks, so that a field they registered is validated too;
    // firstFailing points into this copy and stays valid through the focus call.
    const std::vector<Entry> checked = entries_;
    const Entry* firstFailing = nullptr;
    for (const Entry& e : checked) {
        if (!e.field.validate) continue;
        const std::optional<std::string> message = e.field.validate();
        if (message && !message->empty() && !firstFailing) firstFailing = &e;
    }
    if (!firstFailing) return true;
    if (firstFailing->field.focus) firstFailing->field.focus();
    return false;
}

}  // namespace neska
