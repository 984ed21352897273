// A dialogue that comes back on a timer for the whole run of the program: a clock of minutes,
// seconds and hundredths counts down in the physics step and shows `Dialogue` when it runs out;
// hiding the dialogue (HideDialogue, bound to its controls) starts the clock again from the
// defaults. The first one started stays across scene loads and is the instance; one started
// while it exists logs "Desotyr Me" and removes its object.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class TimeShow : public Component {
public:
    bool started = false;
    bool Show = false;
    float Minutes = 1.0f, Seconds = 0.0f, MiliSeconds = 0.0f;
    float DefaultMinutes = 1.0f, DefaultSeconds = 0.0f, DefaultMiliseconds = 100.0f;
    ObjectRef Dialogue;

    struct Shared {
        ComponentRef<TimeShow> instance;
    };
    static TimeShow* instance(Engine& e);

    void start() override;
    void fixedUpdate() override;

    void ShowDialogue();
    void HideDialogue();
    void ResetEvents();

    static void describe(ComponentType<TimeShow>& t) {
        t.field("Minutes", &TimeShow::Minutes)
            .field("Seconds", &TimeShow::Seconds)
            .field("MiliSeconds", &TimeShow::MiliSeconds)
            .field("DefaultMinutes", &TimeShow::DefaultMinutes)
            .field("DefaultSeconds", &TimeShow::DefaultSeconds)
            .field("DefaultMiliseconds", &TimeShow::DefaultMiliseconds)
            .field("Dialogue", &TimeShow::Dialogue)
            .message("ShowDialogue", &TimeShow::ShowDialogue)
            .message("HideDialogue", &TimeShow::HideDialogue)
            .message("ResetEvents", &TimeShow::ResetEvents);
    }
};

} // namespace brix
