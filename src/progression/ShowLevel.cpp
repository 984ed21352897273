#include "progression/ShowLevel.h"

#include "platform/core/Engine.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

namespace brix {

void ShowLevel::awake() {
    txt = getComponent<Text>();
}

void ShowLevel::update() {
    if (Text* t = txt.get())
        t->text = prefix + std::to_string(m_PrefsHandler::GetInt(prefs(), prefkeys::Level)) + sufix;
}

} // namespace brix
