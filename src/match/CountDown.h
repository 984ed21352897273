// The loading screen's countdown label: from its start it counts `timeLeft` down by one every
// second of game time (it keeps going below zero) and shows it after a waiting message each
// frame. It sets the time scale back to 1 when it starts.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

namespace brix {

class CountDown : public Component {
public:
    int timeLeft = 60;
    ComponentRef<Text> countdown;

    static constexpr const char* kMessage = "Please wait few seconds :) Assets is loading ... ";

    void start() override;
    void update() override;

    static void describe(ComponentType<CountDown>& t) {
        t.field("timeLeft", &CountDown::timeLeft).field("countdown", &CountDown::countdown);
    }

private:
    Routine CountSeconds();
    int shown_ = 0;
    bool shownOnce_ = false;
};

} // namespace brix
