/*
 * Keeps the chosen index, the option labels and the caption in step. Every change of index or
 * options ends in refreshShownValue, which refits the index and rewrites the caption; setValue
 * alone then notifies, and select reaches it after its own checks.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>
#include <cstdint>

namespace brix {

int Dropdown::fit(int index) const {
    if (options_.empty() || index < 0) return 0;
    // The cap keeps the cast to int in range for huge lists.
    int last = static_cast<int>(std::min<size_t>(options_.size() - 1, INT32_MAX));
    return index > last ? last : index;
}

int Dropdown::value() const {
    // The stored index may come straight from data, so it is fitted on reading too: 7 with three
    // options reads as 2.
    return fit(value_);
}

void Dropdown::setValue(int index) {
    int before = value();
    value_ = fit(index);
    // The caption is updated first, so listeners already find the new label in place.
    refreshShownValue();
    // Compares fitted indices: with three options and 2 chosen, setting 9 stays at 2 and notifies
    // nobody.
    if (value_ != before) onValueChanged.invoke(*this, value_);
}

void Dropdown::setValueWithoutNotify(int index) {
    value_ = fit(index);
    refreshShownValue();
}

std::string Dropdown::selectedText() const {
    return options_.empty() ? std::string() : options_[static_cast<size_t>(value())];
}

void Dropdown::clearOptions() {
    options_.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& labels) {
    options_.insert(options_.end(), labels.begin(), labels.end());
    refreshShownValue();
}

void Dropdown::addOption(std::string label) {
    options_.push_back(std::move(label));
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    value_ = fit(value_);
    if (Text* caption = captionText.get()) caption->text = selectedText();
}

bool Dropdown::show() {
    if (!isInteractable()) return false;
    expanded_ = true;
    return true;
}

bool Dropdown::select(int index) {
    // A pick outside the list is refused here, whereas setValue would move it to the nearest
    // option.
    if (!isInteractable() || index < 0 || static_cast<size_t>(index) >= options_.size()) return false;
    // Closed before setValue, so listeners see the list already collapsed.
    expanded_ = false;
    setValue(index);
    return true;
}

} // namespace brix
