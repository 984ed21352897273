// A number picker of a match scene for the bots at once: shows the chosen number and hands it to
// the match manager as its maxAi, by the local message "SetMaxAi" (int32) to the scene's network
// object. Steps with Next()/Previous() (bound to buttons), without wrapping around.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

#include <vector>

namespace brix {

class ListHandlerMaxAi : public Component {
public:
    ComponentRef<Text> text;
    std::vector<int> numbers;
    int startIndex = -1; // -1: none, start at the first number
    int index = 0;

    void awake() override;
    void onEnable() override;
    void Next();
    void Previous();

    static void describe(ComponentType<ListHandlerMaxAi>& t) {
        t.field("text", &ListHandlerMaxAi::text)
            .field("numbers", &ListHandlerMaxAi::numbers)
            .field("startIndex", &ListHandlerMaxAi::startIndex)
            .field("index", &ListHandlerMaxAi::index)
            .message("Next", &ListHandlerMaxAi::Next)
            .message("Previous", &ListHandlerMaxAi::Previous);
    }

private:
    void show();
    void applyMaxAi();
};

} // namespace brix
