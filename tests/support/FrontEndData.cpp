/*
 * Builds the temporary data directory for front-end tests and finds out which maps it has to
 * contain. The map names are collected by walking the object trees of the real "Main" and "MainSP"
 * scenes, and a one-object scene is written for each name. The directory belongs to a static
 * object, so the first request builds it and later ones only return its path. If a source file
 * cannot be read or copied, that first request throws.
 */
#include "support/FrontEndData.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace brix::test {
namespace {

namespace fs = std::filesystem;

// Throws if the file cannot be opened, and the parser throws on malformed JSON, so a caller never
// gets a partial document.
nlohmann::json readJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return nlohmann::json::parse(in);
}

// Every value of `field` in components of `type`, anywhere in a scene's object tree.
std::vector<std::string>
fieldValues(const nlohmann::json& scene, const std::string& type,
            const std::function<void(const nlohmann::json&, std::vector<std::string>&)>& take) {
    std::vector<std::string> out;
    // Held in a std::function so that the lambda can call itself for children. An object's own
    // components are taken before its children, which keeps scene order. Missing "components" or
    // "children" count as empty, but a scene without "objects" throws.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& obj) {
        for (const auto& c : obj.value("components", nlohmann::json::array()))
            if (c.value("type", "") == type) take(c, out);
        for (const auto& ch : obj.value("children", nlohmann::json::array()))
            walk(ch);
    };
    for (const auto& o : scene.at("objects"))
        walk(o);
    return out;
}

struct TempData {
    fs::path dir;
    TempData() {
        // The process id keeps test programs that run at the same time in separate directories.
        dir = fs::temp_directory_path() / ("brix-frontend-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, since copy_file fails
        // when its target exists.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "resources");
        const fs::path real = BRIX_DATA_DIR;
        fs::copy_file(real / "scenes/Main.json", dir / "scenes/Main.json");
        fs::copy_file(real / "scenes/MainSP.json", dir / "scenes/MainSP.json");
        fs::copy(real / "resources/UI", dir / "resources/UI", fs::copy_options::recursive);
        fs::copy(real / "physics", dir / "physics", fs::copy_options::recursive);
        // A set, because the menu and the missions may name the same map; its scene is then
        // written once.
        std::set<std::string> maps;
        for (const std::string& m : menuMaps())
            maps.insert(m);
        for (const std::string& m : missionMaps())
            maps.insert(m);
        for (const std::string& m : maps)
            std::ofstream(dir / "scenes" / (m + ".json")) << R"({"objects": [{"name": "Level"}]})";
    }
    ~TempData() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

} // namespace

std::vector<std::string> menuMaps() {
    return fieldValues(readJson(fs::path(BRIX_DATA_DIR) / "scenes/Main.json"), "r_MenuUIController",
                       [](const nlohmann::json& c, std::vector<std::string>& out) {
                           // A menu without MaxMaps offers no maps, but an entry without a mapName
                           // throws.
                           for (const auto& m : c.value("MaxMaps", nlohmann::json::array()))
                               out.push_back(m.at("mapName").get<std::string>());
                       });
}

std::vector<std::string> missionMaps() {
    return fieldValues(readJson(fs::path(BRIX_DATA_DIR) / "scenes/MainSP.json"), "CreateRoomOffline",
                       [](const nlohmann::json& c, std::vector<std::string>& out) {
                           // A mission component with no mapName counts as "Royale", so that map
                           // gets a scene as well.
                           out.push_back(c.value("mapName", std::string("Royale")));
                       });
}

const fs::path& frontEndDataDir() {
    // Initialised once, even with several threads calling. If the constructor throws, the next
    // call tries again.
    static const TempData data;
    return data.dir;
}

} // namespace brix::test
