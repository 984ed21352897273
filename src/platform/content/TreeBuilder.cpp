/*
 * Builds a detached object tree from a compiled plan: it makes the object or instantiates its
 * nested template, applies the values the plan holds, adds the components, then builds and adopts
 * the children. Object references met while fields are read are only queued, so resolve must run
 * once the outermost call has returned. Errors collect in the builder while the build goes on, so
 * a tree that comes back may still have some.
 */
#include "platform/content/TreeBuilder.h"

namespace brix {

namespace {
const char* const kObjectKeys[] = {
    "name",  "tag",        "layer",    "active",   "position",          "rotation",
    "scale", "components", "children", "template", "dontDestroyOnLoad", "cosmetic", "//"};
} // namespace

bool TreeBuilder::isObjectKey(const std::string& k) {
    for (const char* x : kObjectKeys)
        if (k == x) return true;
    return false;
}

std::unique_ptr<GameObject> TreeBuilder::buildPlanned(const TemplatePlan::Object& plan) {
    std::unique_ptr<GameObject> obj;
    if (!plan.templatePath.empty()) {
        obj = instanceOf(plan.templatePath);
        if (!obj) return nullptr;
        if (plan.named) obj->setName(plan.name);
    } else {
        obj = engine_.makeDetached(plan.name);
    }
    if (plan.tag) obj->setTag(*plan.tag);
    if (plan.layer >= 0) obj->setLayer(plan.layer);
    if (plan.active >= 0) obj->setActive(plan.active != 0);
    if (plan.dontDestroyOnLoad >= 0) obj->dontDestroyOnLoad = plan.dontDestroyOnLoad != 0;
    Transform& t = obj->transform();
    if (plan.position) t.setLocalPosition(*plan.position);
    if (plan.rotation) t.setLocalRotation(Quat::euler(*plan.rotation));
    if (plan.scale) t.setLocalScale(*plan.scale);
    for (const TemplatePlan::Part& part : plan.parts) {
        Component* comp = obj->addComponent(*part.type);
        if (!comp) {
            fail("component type '" + part.type->name + "' cannot be made from data");
            continue;
        }
        for (const TemplatePlan::Step& s : part.steps) {
            if (s.field)
                s.field->read(*comp, detail::FieldJson::wrap(*s.value), *this);
            else
                comp->setEnabled(s.enabled);
        }
        // Runs after the last step, so the check sees the component with its data values set.
        if (part.type->check) part.type->check(*comp, *this);
    }
    for (const TemplatePlan::Object& c : plan.children)
        if (std::unique_ptr<GameObject> child = buildPlanned(c)) obj->adoptDetachedChild(std::move(child));
    return obj;
}

} // namespace brix
