// The UI's part in the frame: at the start of every GUI pass it clears the draw list, resets
// the GUI state and arms the scripted clicks; at the end of the frame it drops the clicks that
// no button took. One per client program, holding that program's Gui. installUi adds it (the
// client program calls it once at set-up; Gui::of also adds it on first use).
#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/ui/Gui.h"

namespace brix {

class UiSystem : public EngineSystem {
public:
    explicit UiSystem(Engine& engine) : gui_(engine) {}
    Gui& gui() { return gui_; }
    void beforeGui(Engine&) override { gui_.beginPass(); }
    void endFrame(Engine&) override { gui_.endPass(); }

private:
    Gui gui_;
};

// Adds the UI system to the engine unless it has it; returns it either way.
UiSystem& installUi(Engine& engine);

} // namespace brix
