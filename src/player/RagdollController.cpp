#include "player/RagdollController.h"

#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "match/r_GameUIController.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

namespace brix {

void RagdollController::RespawnAfter() {
    gui = true;
    startRoutine(countdown());
}

void RagdollController::clearCamera() {
    if (GameObject* c = cam.get()) engine().destroy(c);
}

void RagdollController::start() {
    // Only the dead player's own ragdoll closes his menu: another player's death must not.
    if (gui)
        if (r_GameUIController* hud = r_GameUIController::instance(engine()))
            hud->CheckIfMenuOpenOnRestartOrDie();
    if (gui && cam) {
        Shared& s = engine().local<Shared>();
        s.Deaths = m_PrefsHandler::GetInt(prefs(), prefkeys::Deaths);
        m_PrefsHandler::SetInt(prefs(), prefkeys::Deaths, s.Deaths + 1);
    }
    startRoutine(freezeAfter(double(timer)));
}

Routine RagdollController::freezeAfter(double seconds) {
    co_await wait(seconds);
    freeze();
}

void RagdollController::freeze() {
    // The body freezes where it lies, for the rest of the match: its rigid bodies go and its
    // boxes stay as fixed colliders. Shots and sight stop at them as before, and nothing could
    // move them again; as kinematic bodies they would cost every physics step while they lie.
    for (Rigidbody* rb : gameObject().getComponentsInChildren<Rigidbody>(true))
        engine().destroy(rb);
}

Routine RagdollController::countdown() {
    while (!isDestroyed()) {
        co_await wait(1.0);
        countdownStep();
    }
}

void RagdollController::countdownStep() {
    timer -= 1;
    if (timer > 0) return;
    // The freeze is due now as well, and removing this component would cancel it.
    freeze();
    if (GameObject* c = cam.get()) engine().destroy(c);
    if (net::RoomClient* c = match::roomClient(engine())) {
        std::string team(match::localTeamName(*c));
        if (!team.empty())
            if (RoomMultiplayerMenu* m = RoomMultiplayerMenu::instance(engine())) m->SpawnPlayer(team);
    }
    engine().destroy(this);
}

void RagdollController::onGUI() {
    if (!gui || !cam) return;
    Gui& g = Gui::of(engine());
    g.setSkin(guiSKin);
    const Screen& screen = Screen::of(engine());
    g.label(Rect{float(screen.width()) / 2.0f - 75.0f, float(screen.height()) / 2.0f - 15.0f, 150.0f, 30.0f},
            "Respawn in: " + std::to_string(timer));
}

} // namespace brix
