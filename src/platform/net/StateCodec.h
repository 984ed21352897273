// The compact encoding of state streams, the bulk of a room's traffic. Positions travel as fixed
// point (1/512 m, a varint a component), rotations as the smallest three components in ten bits
// each, whole numbers as varints; every other value as the wire codec writes it. A value that
// does not fit (very far away, not a unit rotation) keeps its full form. Decoding gives the same
// value types back, rounded as described.
#pragma once

#include "platform/core/Value.h"
#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

namespace brix::net {

inline constexpr float kPositionStepsPerMetre = 512.0f;

void writeStateValue(WireWriter& w, const Value& v);
Value readStateValue(WireReader& r);

// What a value becomes after a trip through the compact encoding.
Vec3 quantisedPosition(Vec3 v);
Quat quantisedRotation(Quat q);

} // namespace brix::net
