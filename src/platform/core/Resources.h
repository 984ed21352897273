// Where the engine gets scenes and templates from; the content loader implements it. Both
// build detached object trees with every field set and no lifecycle hook run yet; on an error
// they build nothing and say what is wrong (file, object path, field).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace brix {

class Engine;
class GameObject;

class Resources {
public:
    virtual ~Resources() = default;
    virtual bool hasScene(const std::string& name) = 0;
    virtual bool hasTemplate(const std::string& path) = 0;
    virtual bool buildScene(Engine& engine, const std::string& name,
                            std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) = 0;
    virtual std::unique_ptr<GameObject> buildTemplate(Engine& engine, const std::string& path,
                                                      std::string& error) = 0;
};

} // namespace brix
