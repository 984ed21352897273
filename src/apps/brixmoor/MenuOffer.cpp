/*
 * Builds the front-end scene from the data files, copies the create-room menu's lists and starting
 * values into a MenuOffer, and lets the objects go again. The offer holds its own vectors and
 * strings, so it outlives the engine it was read with. Its accessors then choose between the
 * normal and the survival list, and listText joins a list for printing.
 */
#include "MenuOffer.h"

#include "game/GameRegistry.h"
#include "menus/r_DropdownController.h"
#include "menus/r_MenuUIController.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"

namespace brix::app {

const std::vector<int>& MenuOffer::players(lobby::CountList which) const {
    return which == lobby::CountList::Survival ? playersSurvival : playersNormal;
}

const std::vector<int>& MenuOffer::bots(lobby::CountList which) const {
    return which == lobby::CountList::Survival ? botsSurvival : botsNormal;
}

std::optional<MenuOffer> readMenuOffer(const std::filesystem::path& dataDir, std::string& error) {
    // The scene is built detached and never run: nothing of it starts, connects or stores.
    Engine scratch;
    ContentLoader loader(dataDir, gameRegistry());
    // Declared after scratch, so these objects are destroyed before the engine they were built
    // with.
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!loader.buildScene(scratch, "Main", roots, error)) return std::nullopt;
    const r_MenuUIController* menu = nullptr;
    const r_DropdownController* dropdown = nullptr;
    for (const auto& r : roots) {
        if (!menu) menu = r->getComponentInChildren<r_MenuUIController>(true);
        if (!dropdown) dropdown = r->getComponentInChildren<r_DropdownController>(true);
    }
    // Both are required: the menu holds the lists and the default map, the dropdown the default
    // mode.
    if (!menu || !dropdown) {
        error = "the front end scene \"Main\" has no create-room menu";
        return std::nullopt;
    }
    MenuOffer o;
    for (const AllMaps& m : menu->MaxMaps)
        o.maps.push_back(m.mapName);
    o.playersNormal = menu->MaxPlayersNormal;
    o.playersSurvival = menu->MaxPlayersSurvival;
    o.botsNormal = menu->MaxBotsNormal;
    o.botsSurvival = menu->MaxBotsSurvival;
    o.kills = menu->MaxKills;
    o.defaultMode = lobby::modeString(dropdown->DefaultMode);
    // An index outside the list, such as -1, or 3 with three maps, leaves defaultMap empty and the
    // read still succeeds.
    if (menu->m_DefaultMap >= 0 && static_cast<size_t>(menu->m_DefaultMap) < o.maps.size())
        o.defaultMap = o.maps[static_cast<size_t>(menu->m_DefaultMap)];
    return o;
}

std::string listText(const std::vector<int>& values) {
    std::string s;
    for (int x : values)
        s += (s.empty() ? "" : ", ") + std::to_string(x);
    return s;
}

std::string listText(const std::vector<std::string>& values) {
    std::string s;
    for (const std::string& x : values)
        s += (s.empty() ? "" : ", ") + x;
    return s;
}

} // namespace brix::app
