#include "bots/BotComponents.h"

#include "bots/AI.h"
#include "bots/BotCorpse.h"
#include "bots/MultiplayerAi.h"
#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerBotComponents(ComponentRegistry& r) {
    r.add<MultiplayerAi>().add<AI>().add<BotCorpse>();
}

} // namespace brix
