/*
 * Keeps the checker that awoke last in engine-wide shared state; the static lookups read it there,
 * so they depend on awake having run.
 */
#include "lobby/VersionChecker.h"

#include "platform/core/Engine.h"

namespace brix {

VersionChecker* VersionChecker::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

int32_t VersionChecker::versionOf(Engine& e) {
    VersionChecker* v = instance(e);
    return v ? v->currentVersion : 1;
}

void VersionChecker::awake() {
    engine().local<Shared>().instance = this;
}

} // namespace brix
