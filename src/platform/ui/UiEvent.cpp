/*
 * Loads the persistent listeners of a widget event from scene data and sends them as messages when
 * the event fires. Loading runs from read through readCall to readArgument and carries on after an
 * error, so one pass can report several; target objects are resolved later by a deferred callback.
 * When firing, invoke calls enter, passes a copy of the list to sendPersistent, runs the runtime
 * listeners and finally calls leave. The owner is checked along the way because any listener may
 * destroy it.
 */
#include "platform/ui/UiEvent.h"

#include "platform/core/Engine.h"

#include <cfloat>
#include <cmath>

namespace brix {

namespace {

// Counted per event: the 33rd invocation nested inside the same event is refused.
constexpr int kMaxNesting = 32;

// Integers are tested before general numbers, so 2 becomes an int32 and 2.5 a float. A null
// argument acts like an absent one: hasArgument stays false and the event's own value is sent.
bool readArgument(FieldValue v, PersistentCall& call, FieldContext& c) {
    if (v.isNull()) {
        call.argument = Value();
        call.hasArgument = false;
        return true;
    }
    if (v.isBool()) {
        call.argument = Value(v.asBool());
    } else if (v.isInteger()) {
        int64_t n = 0;
        if (!fields::readInt(v, n, INT32_MIN, INT32_MAX, c)) return false;
        call.argument = Value(static_cast<int32_t>(n));
    } else if (v.isNumber()) {
        double d = v.asDouble();
        // Converting a double beyond the float range is undefined in C++, so a value such as 1e39
        // is rejected before the cast.
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
            c.error("argument does not fit a float");
            return false;
        }
        call.argument = Value(static_cast<float>(d));
    } else if (v.isString()) {
        call.argument = Value(v.asString());
    } else {
        c.error(std::string("argument must be a number, a string or true/false, found ") + v.kindName());
        return false;
    }
    call.hasArgument = true;
    return true;
}

bool readNonEmptyString(FieldValue v, std::string& out, const char* what, FieldContext& c) {
    if (!fields::readString(v, out, c)) return false;
    if (out.empty()) {
        c.error(std::string(what) + " must not be empty");
        return false;
    }
    return true;
}

bool readCall(FieldValue v, PersistentCall& call, FieldContext& c) {
    if (!v.isObject()) {
        c.error(std::string("expected a listener {\"target\", \"message\", \"argument\"}, found ") +
                v.kindName());
        return false;
    }
    bool ok = true, haveTarget = false, haveMessage = false;
    for (const std::string& key : v.keys()) {
        // A "//" key holds a note in the data and is skipped instead of being reported as unknown.
        if (key == "//") continue;
        c.pushName("." + key);
        if (key == "target") {
            haveTarget = readNonEmptyString(v.member(key), call.targetPath, "the target path", c);
            // The read stands left of the &&, so an earlier failure never stops later keys from
            // being read and checked.
            ok = haveTarget && ok;
        } else if (key == "message") {
            haveMessage = readNonEmptyString(v.member(key), call.message, "the message name", c);
            ok = haveMessage && ok;
        } else if (key == "argument") {
            ok = readArgument(v.member(key), call, c) && ok;
        } else {
            c.error("unknown listener key '" + key + "' (target, message, argument)");
            ok = false;
        }
        c.popName();
    }
    // Tests presence, not haveTarget: an empty path has already been reported above and would
    // otherwise get a second, misleading error.
    if (!v.has("target")) {
        c.error("a listener needs a \"target\" object path");
        ok = false;
    }
    if (!v.has("message")) {
        c.error("a listener needs a \"message\" name");
        ok = false;
    }
    if (haveTarget) {
        c.pushName(".target");
        // The callback keeps a reference to this list element, so the element must stay at its
        // address until the deferred lookup has run.
        c.deferObject(call.targetPath, [&call](GameObject* o) { call.target = ObjectRef(o); });
        c.popName();
    }
    return ok;
}

} // namespace

void UiEventBase::addPersistentCall(GameObject* target, std::string message) {
    PersistentCall call;
    call.target = ObjectRef(target);
    // Holds just the object's name here, not a full path as in data.
    call.targetPath = target ? target->name() : std::string();
    call.message = std::move(message);
    persistent_.push_back(std::move(call));
}

void UiEventBase::addPersistentCall(GameObject* target, std::string message, Value argument) {
    addPersistentCall(target, std::move(message));
    persistent_.back().argument = std::move(argument);
    persistent_.back().hasArgument = true;
}

bool UiEventBase::read(FieldValue v, FieldContext& c) {
    // Reading replaces earlier calls, and null leaves the list empty.
    persistent_.clear();
    if (v.isNull()) return true;
    if (!v.isArray()) {
        c.error(std::string("expected an array of listeners, found ") + v.kindName());
        return false;
    }
    // Targets are filled in after the whole tree exists: size the list now, never grow it later.
    persistent_.resize(v.size());
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        c.pushName("[" + std::to_string(i) + "]");
        ok = readCall(v.at(i), persistent_[i], c) && ok;
        c.popName();
    }
    return ok;
}

bool UiEventBase::sendPersistent(const std::vector<PersistentCall>& calls, const ComponentRefBase& owner,
                                 const Value& eventValue) {
    for (const PersistentCall& call : calls) {
        // Checked before each call, since the previous one may have destroyed the widget.
        if (!owner.getBase()) return false;
        GameObject* target = call.target.get();
        if (!target) continue; // destroyed since the data was loaded: skipped like any missing object
        // An argument written in data wins over the event's value: a slider event with argument 2
        // sends 2 wherever the slider stands.
        const Value& arg = call.hasArgument ? call.argument : eventValue;
        // Handled here rather than sent as a message, so an inactive target can be switched on.
        if (call.message == "SetActive") {
            if (const bool* on = arg.get<bool>())
                target->setActive(*on);
            else
                target->engine().log().error("UI event: SetActive on '" + target->name() +
                                             "' needs a bool argument, got " + valueTypeName(arg.type()));
            continue;
        }
        target->sendMessage(call.message, arg, MessageOptions::RequireReceiver);
    }
    // Covers the last call destroying the owner; on false, invoke returns without calling leave,
    // because the depth counter died with the widget.
    return owner.getBase() != nullptr;
}

// Each true result must be paired with leave while the owner lives. A false result leaves the
// depth unchanged, so the caller must not call leave.
bool UiEventBase::enter(Component& owner) {
    if (depth_ >= kMaxNesting) {
        owner.engine().log().error("UI event of " + owner.type().name + " on '" + owner.gameObject().name() +
                                   "' nested too deeply (listeners that set the widget again?)");
        return false;
    }
    ++depth_;
    return true;
}

} // namespace brix
