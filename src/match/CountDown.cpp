#include "match/CountDown.h"

#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

#include <string>

namespace brix {

void CountDown::start() {
    engine().time().timeScale = 1.0f;
    startRoutine(CountSeconds());
}

Routine CountDown::CountSeconds() {
    for (;;) {
        co_await wait(1.0);
        --timeLeft;
    }
}

void CountDown::update() {
    Text* label = countdown.get();
    // The text is rebuilt only when the count has changed.
    if (!label || (shownOnce_ && shown_ == timeLeft)) return;
    label->text = kMessage + std::to_string(timeLeft);
    shown_ = timeLeft;
    shownOnce_ = true;
}

} // namespace brix
