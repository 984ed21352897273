/*
 * Rewrites its text from the stored XP every frame; without a Text beside it, update() does
 * nothing.
 */
#include "progression/ShowXP.h"

#include "platform/core/Engine.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

namespace brix {

void ShowXP::awake() {
    txt = getComponent<Text>();
}

void ShowXP::update() {
    if (Text* t = txt.get())
        t->text = prefix + std::to_string(m_PrefsHandler::GetInt(prefs(), prefkeys::XP)) + sufix;
}

} // namespace brix
