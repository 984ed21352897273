// The bot kinds of the resource folders under "WaveAI/": the templates of a folder that are bots
// (carry the networked bot component). Looked up once per folder and client program, then kept:
// the match manager draws offline bots from them and the configured wave manager its waves', and
// the wave data of a map is checked against them when the map loads.
#pragma once

#include <string>
#include <vector>

namespace brix {

class Engine;

namespace bots {

// The names of the bot templates directly in `folder` ("WaveAI/Normal"), in name order; empty
// for a folder that does not exist or holds no bot.
const std::vector<std::string>& botTemplatesIn(Engine& e, const std::string& folder);
// Whether the template at `path` is a bot.
bool isBotTemplate(Engine& e, const std::string& path);

} // namespace bots
} // namespace brix
