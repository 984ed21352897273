/*
 * Turns a path status into its enumerator's name; a value outside the three cases reads as
 * "PathInvalid".
 */
#include "platform/nav/NavTypes.h"

namespace brix {

const char* toString(NavMeshPathStatus s) {
    switch (s) {
    case NavMeshPathStatus::PathComplete:
        return "PathComplete";
    case NavMeshPathStatus::PathPartial:
        return "PathPartial";
    case NavMeshPathStatus::PathInvalid:
        return "PathInvalid";
    }
    return "PathInvalid";
}

} // namespace brix
