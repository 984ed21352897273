/*
 * Keeps no copy of either flag: getters and setters go straight to the settings store, so a change
 * shows at the next read. A missing key, or any text other than "True", reads as off.
 */
#include "progression/GameResources.h"

#include "platform/core/Engine.h"
#include "progression/PrefKeys.h"

namespace brix {

GameResources* GameResources::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

bool GameResources::autofire() const {
    return engine().prefs().getString(prefkeys::Autofire, "False") == "True";
}
void GameResources::setAutofire(bool on) {
    engine().prefs().setString(prefkeys::Autofire, on ? "True" : "False");
}
bool GameResources::autorun() const {
    return engine().prefs().getString(prefkeys::Autorun, "False") == "True";
}
void GameResources::setAutorun(bool on) {
    engine().prefs().setString(prefkeys::Autorun, on ? "True" : "False");
}

void GameResources::awake() {
    engine().local<Shared>().instance = this;
    PrefsStore& p = engine().prefs();
    // One missing key resets both: a stored Autofire of "False" without an Autorun key ends as
    // "True" for both.
    if (!p.hasKey(prefkeys::Autofire) || !p.hasKey(prefkeys::Autorun)) {
        setAutofire(true);
        setAutorun(true);
        log().info("autofire is on");
    }
}

} // namespace brix
