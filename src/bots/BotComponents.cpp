/*
 * Adds the bot component types to the registry in one chained call, so that data can name them.
 */
#include "bots/BotComponents.h"

#include "bots/AI.h"
#include "bots/BotCorpse.h"
#include "bots/MultiplayerAi.h"
#include "bots/MultiplayerWaveManager.h"
#include "bots/m_WaveManager.h"
#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerBotComponents(ComponentRegistry& r) {
    r.add<MultiplayerAi>().add<AI>().add<BotCorpse>().add<m_WaveManager>().add<MultiplayerWaveManager>();
}

} // namespace brix
