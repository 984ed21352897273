#include "lobby/loadScene.h"

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"

namespace brix {

void loadScene::loadNextScene(std::string name) {
    engine().loadScene(name);
}

void loadScene::showBannerr() {
    // The stand-in has one banner kind: adaptive, at the bottom.
    AdService::of(engine()).showBanner();
}

} // namespace brix
