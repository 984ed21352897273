// The registry's Lua scripts: the steps that must happen at once inside Redis. Their texts never
// change; everything that varies, player text included, travels as KEYS and ARGV.
#pragma once

namespace brix::registry {

// The live servers: for each id in the index (KEYS[1]) whose lease (ARGV[1] .. id) stands, its id,
// the lease's milliseconds left, its change number, address and load; ids whose lease is gone leave
// the index.
inline constexpr const char* kPollScript = R"lua(
local ids = redis.call('SMEMBERS', KEYS[1])
local out = {}
for _, id in ipairs(ids) do
  local key = ARGV[1] .. id
  local ttl = redis.call('PTTL', key)
  if ttl == -2 then
    redis.call('SREM', KEYS[1], id)
  elseif ttl >= 0 then
    local f = redis.call('HMGET', key, 'seq', 'address', 'load')
    out[#out + 1] = id
    out[#out + 1] = ttl
    out[#out + 1] = f[1] or ''
    out[#out + 1] = f[2] or ''
    out[#out + 1] = f[3] or ''
  end
end
return out
)lua";

// A claim on a room name (KEYS[1]) for the owner ARGV[2]: it stands unless a claim of a server whose
// lease (ARGV[1] .. owner) stands is there, which is returned instead as {0, claim}. A new claim
// takes the next list order from KEYS[2], or keeps ARGV[5] (and the counter is raised past it); it
// is "owner order:body" (ARGV[3]) and lasts ARGV[4] ms unless renewed. Returns {1, claim}.
inline constexpr const char* kClaimScript = R"lua(
local cur = redis.call('GET', KEYS[1])
if cur and redis.call('EXISTS', ARGV[1] .. string.sub(cur, 1, 32)) == 1 then
  return {0, cur}
end
local order = ARGV[5]
if order == '' then
  order = tostring(redis.call('INCR', KEYS[2]))
elseif tonumber(redis.call('GET', KEYS[2]) or '0') < tonumber(order) then
  redis.call('SET', KEYS[2], order)
end
local value = ARGV[2] .. order .. ':' .. ARGV[3]
redis.call('SET', KEYS[1], value, 'PX', ARGV[4])
return {1, value}
)lua";

// Renews, for ARGV[1] ms, each claim KEYS[i] that still holds ARGV[i + 1]; returns the indexes (from
// 1) of those that do not.
inline constexpr const char* kRenewClaimsScript = R"lua(
local lost = {}
for i, key in ipairs(KEYS) do
  if redis.call('GET', key) == ARGV[i + 1] then
    redis.call('PEXPIRE', key, ARGV[1])
  else
    lost[#lost + 1] = i
  end
end
return lost
)lua";

// Removes the claim KEYS[1] if it still holds ARGV[1].
inline constexpr const char* kReleaseScript = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then
  return redis.call('DEL', KEYS[1])
end
return 0
)lua";

} // namespace brix::registry
