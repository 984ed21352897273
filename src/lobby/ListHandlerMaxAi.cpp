#include "lobby/ListHandlerMaxAi.h"

#include "lobby/room_properties.h"
#include "platform/core/Engine.h"

#include <algorithm>

namespace brix {

void ListHandlerMaxAi::awake() {
    if (startIndex == -1) {
        index = 0;
    } else {
        index = startIndex;
    }
    // A scene index outside the list takes the nearest number.
    if (!numbers.empty()) index = std::clamp(index, 0, static_cast<int>(numbers.size()) - 1);
    show();
    applyMaxAi();
}

void ListHandlerMaxAi::onEnable() {
    applyMaxAi();
}

void ListHandlerMaxAi::show() {
    if (Text* t = text.get())
        t->text = numbers.empty() ? std::string() : std::to_string(numbers[size_t(index)]);
}

void ListHandlerMaxAi::applyMaxAi() {
    // With no numbers there is nothing to choose: the match keeps its own value.
    if (numbers.empty()) return;
    if (GameObject* network = engine().findWithTag("Network"))
        network->sendMessage(lobby::LocalMessages::SetMaxAi,
                             Value(static_cast<int32_t>(numbers[size_t(index)])));
}

void ListHandlerMaxAi::Next() {
    if (numbers.empty() || index >= static_cast<int>(numbers.size()) - 1) return;
    ++index;
    show();
    applyMaxAi();
}

void ListHandlerMaxAi::Previous() {
    if (numbers.empty() || index <= 0) return;
    --index;
    show();
    applyMaxAi();
}

} // namespace brix
