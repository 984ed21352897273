/*
 * Holds the harness's waiting loop and the two ways to bring scene content into a single client.
 */
#include "support/Harness.h"

namespace brix::test {

bool Harness::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
        if (done()) return true;
        step();
    }
    // The last frame may have met the condition. With maxFrames 3 there are 3 steps and up to 4
    // checks; with 0 there is one check.
    return done();
}

bool Harness::loadScene(int i, const std::string& name) {
    Engine& e = engine(i);
    if (!e.loadScene(name)) return false;
    // Only this client runs the frame; the others are not stepped.
    e.tick(dt());
    return e.sceneName() == name;
}

bool Harness::addSceneText(int i, const std::string& json, std::string* error) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string err;
    if (!client(i).content().buildSceneText(engine(i), json, "inline scene", roots, err)) {
        if (error) *error = err;
        return false;
    }
    // Nothing is attached until the whole text has been built, so a failed build adds no objects.
    for (auto& r : roots)
        engine(i).attach(std::move(r));
    return true;
}

} // namespace brix::test
