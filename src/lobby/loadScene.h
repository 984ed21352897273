// A menu button helper: loads the named scene ("loadNextScene"), and asks the advertising
// service for a banner at the bottom of the screen ("showBannerr").
#pragma once

#include "platform/core/ComponentType.h"

#include <string>

namespace brix {

class loadScene : public Component {
public:
    void loadNextScene(std::string name);
    void showBannerr();

    static void describe(ComponentType<loadScene>& t) {
        t.message("loadNextScene", &loadScene::loadNextScene).message("showBannerr", &loadScene::showBannerr);
    }
};

} // namespace brix
