// A dead bot's body, spawned over the network by the bot's owner where the bot fell. It lies
// there for `lifetime` seconds; then the client that spawned it removes it for everyone (a
// corpse whose owner leaves goes with the owner's other objects).
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class BotCorpse : public Component {
public:
    float lifetime = 10.0f;

    void start() override;

    static void describe(ComponentType<BotCorpse>& t) { t.field("lifetime", &BotCorpse::lifetime); }

private:
    Routine RemoveLater();
};

} // namespace brix
