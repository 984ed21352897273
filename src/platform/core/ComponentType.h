// The builder a component type's `describe` fills in, and typeInfo<T>(), the one TypeInfo of T.
//
//   static void describe(ComponentType<SpawnProtection>& t) {
//       t.field("Team", &SpawnProtection::Team)
//        .message("GetHit", &SpawnProtection::GetHit)
//        .rpc("DoDamage", &SpawnProtection::DoDamage);
//   }
//
// A message handler takes no argument or one; a remote-call handler takes its arguments in
// order, optionally followed by a `const RpcInfo&` naming the real sender. Arguments must have
// exactly the declared types (an int32 is not a byte, a float is not a double). A message argument
// may also be a record type that decodes itself from the value (`static std::optional<P>
// fromMessage(const Value&)`); a value it does not accept is refused like a wrong type.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/Value.h"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace brix {

// Turns pointers to members of a component class into closures stored in a TypeInfo, so that code
// holding just a Component& can set a field, send a message or make a remote call by name. The
// first call of typeInfo<T>() builds that record: name, factory and hook mask, then whatever
// T::describe adds through the builder. A handler's closure decodes the incoming Values first; on
// a mismatch it fills err and returns false without calling the handler. The closures cast
// Component& down to T& unchecked, so they may be run only on a T or a class derived from it.
class GameObject;

// The return type must be exactly std::optional<P>. With another return type P is no record, and
// fromValue looks for a P stored in the Value instead.
template <class P>
concept MessageRecord = requires(const Value& v) {
    { P::fromMessage(v) } -> std::same_as<std::optional<P>>;
};

namespace detail {
std::string demangledTypeName(const std::type_info& t);
std::string argTypeError(size_t index, const char* expected, const Value& got);
GameObject* objectFromHandle(const ObjectHandle& h);

// Nothing is converted, and a refused value leaves out as it was. The branch order matters: Value
// comes first so that it accepts anything, and expectedName tests in the same order so that the
// error names the branch that refused.
template <class P> bool fromValue(const Value& v, P& out) {
    if constexpr (std::is_same_v<P, Value>) {
        out = v;
        return true;
    } else if constexpr (std::is_same_v<P, ObjectRef>) {
        const ObjectHandle* h = v.get<ObjectHandle>();
        // Null is a valid object argument: the comma expression clears out and yields true. Any
        // other value without a handle is refused.
        if (!h) return v.isNull() ? (out = ObjectRef(), true) : false;
        out = ObjectRef(*h);
        return true;
    } else if constexpr (std::is_same_v<P, GameObject*>) {
        const ObjectHandle* h = v.get<ObjectHandle>();
        if (!h) return v.isNull() ? (out = nullptr, true) : false;
        out = objectFromHandle(*h);
        return true;
    } else if constexpr (MessageRecord<P>) {
        std::optional<P> p = P::fromMessage(v);
        if (!p) return false;
        out = std::move(*p);
        return true;
    } else {
        const P* p = v.get<P>();
        if (!p) return false;
        out = *p;
        return true;
    }
}

template <class P> const char* expectedName() {
    if constexpr (std::is_same_v<P, Value>)
        return "any";
    else if constexpr (std::is_same_v<P, ObjectRef> || std::is_same_v<P, GameObject*>)
        return "object";
    else if constexpr (MessageRecord<P>)
        return "record";
    else
        return valueTypeName(ValueTypeOf<P>::value);
}

// Peels off leading types until one is left, so an RpcInfo counts only in last place: (int, const
// RpcInfo&) gives true, (RpcInfo, int) and an empty list give false.
template <class... A> struct LastIsRpcInfo : std::false_type {};
template <class A> struct LastIsRpcInfo<A> : std::is_same<std::decay_t<A>, RpcInfo> {};
template <class A, class B, class... R> struct LastIsRpcInfo<A, B, R...> : LastIsRpcInfo<B, R...> {};

template <class C, class F, class... A, size_t... I>
bool callRpc(C& self, F fn, const std::vector<Value>& args, const RpcInfo& info, std::string& err,
             std::index_sequence<I...>) {
    constexpr bool withInfo = LastIsRpcInfo<A...>::value;
    // The sender is not counted as an argument: a handler taking (int, float, const RpcInfo&) has
    // n = 2, and a call with three values is refused.
    constexpr size_t n = sizeof...(A) - (withInfo ? 1 : 0);
    if (args.size() != n) {
        err = "expects " + std::to_string(n) + " arguments, got " + std::to_string(args.size());
        return false;
    }
    // Decayed copies, since a tuple of the handler's reference parameters could not be
    // default-constructed and filled in later.
    std::tuple<std::decay_t<A>...> vals;
    bool ok = true;
    // The index arrives as an integral_constant so that it can be used at compile time. The comma
    // fold below runs left to right, so err describes the first bad argument and later ones are
    // not decoded.
    auto one = [&](auto idx) {
        constexpr size_t i = decltype(idx)::value;
        using P = std::tuple_element_t<i, std::tuple<std::decay_t<A>...>>;
        if constexpr (withInfo && i == sizeof...(A) - 1) {
            // This must not touch args[i]: args has only n elements, and i equals n here.
            std::get<i>(vals) = info;
        } else if (ok && !fromValue(args[i], std::get<i>(vals))) {
            err = argTypeError(i, expectedName<P>(), args[i]);
            ok = false;
        }
    };
    (one(std::integral_constant<size_t, I>{}), ...);
    if (!ok) return false;
    (self.*fn)(std::get<I>(vals)...);
    return true;
}
} // namespace detail

template <class T> class ComponentType {
public:
    explicit ComponentType(TypeInfo& info) : info_(info) {}

    template <class M, class C> ComponentType& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(HasFieldCodec<M>, "no FieldCodec for this member type");
        info_.fields.push_back({std::move(name), [member](Component& c, FieldValue v, FieldContext& ctx) {
                                    return FieldCodec<M>::read(v, static_cast<T&>(c).*member, ctx);
                                }});
        return *this;
    }

    // The null tuple pointer is a tag that carries the argument types to addMessage; it is never
    // dereferenced.
    template <class C, class R, class... A> ComponentType& message(std::string name, R (C::*fn)(A...)) {
        return addMessage<C>(std::move(name), fn, static_cast<std::tuple<A...>*>(nullptr));
    }
    template <class C, class R, class... A> ComponentType& message(std::string name, R (C::*fn)(A...) const) {
        return addMessage<C>(std::move(name), fn, static_cast<std::tuple<A...>*>(nullptr));
    }

    template <class C, class R, class... A> ComponentType& rpc(std::string name, R (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        // Assignment replaces an earlier entry of the same name, while base() only adds missing
        // names, so the type's own handler wins whether it is declared before or after base().
        info_.rpcs[std::move(name)] = [fn](Component& c, const std::vector<Value>& args, const RpcInfo& info,
                                           std::string& err) {
            return detail::callRpc<C, decltype(fn), A...>(static_cast<T&>(c), fn, args, info, err,
                                                          std::index_sequence_for<A...>{});
        };
        return *this;
    }

    // The hook that writes (on the controller) or reads (elsewhere) the replicated state.
    template <class C> ComponentType& stream(void (C::*fn)(StateStream&)) {
        static_assert(std::is_base_of_v<C, T>);
        info_.serialize = [fn](Component& c, StateStream& s) { (static_cast<T&>(c).*fn)(s); };
        return *this;
    }

    // The check of the data as a whole, run when a load has read the fields (see TypeInfo).
    template <class C> ComponentType& check(void (C::*fn)(FieldContext&) const) {
        static_assert(std::is_base_of_v<C, T>);
        info_.check = [fn](Component& c, FieldContext& ctx) { (static_cast<const T&>(c).*fn)(ctx); };
        return *this;
    }

    // Takes over the fields, messages and remote calls a base component type declared.
    template <class B> ComponentType& base();

private:
    template <class C, class F, class... A>
    ComponentType& addMessage(std::string name, F fn, std::tuple<A...>*) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(sizeof...(A) <= 1, "a message handler takes at most one argument");
        // A handler without an argument accepts a message sent with any value and ignores it.
        info_.messages[std::move(name)] = [fn](Component& c, const Value& v, std::string& err) -> bool {
            T& self = static_cast<T&>(c);
            if constexpr (sizeof...(A) == 0) {
                (void)v;
                (void)err;
                (self.*fn)();
                return true;
            } else {
                using P = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
                P p{};
                if (!detail::fromValue(v, p)) {
                    err = detail::argTypeError(0, detail::expectedName<P>(), v);
                    return false;
                }
                (self.*fn)(p);
                return true;
            }
        };
        return *this;
    }

    TypeInfo& info_;
};

// An inherited describe normally takes the base's builder, which ComponentType<T> does not convert
// to. Such a T still gets a TypeInfo, but without the base's fields and handlers, until it has its
// own describe that calls base<B>().
template <class T>
concept Describable = requires(ComponentType<T>& t) {
    T::describe(t);
};

// A pointer to an inherited member has the type of the class that declares it, so &T::update is a
// Component pointer only if no class between overrides it. Engine::attachComponent lists a
// component only under the frame hooks set here: with update alone overridden, it never enters the
// fixed, late or GUI list.
template <class T> uint32_t hookMask() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) m |= HookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) m |= HookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) m |= HookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onGUI), void (Component::*)()>) m |= HookGui;
    using TriggerHook = void (Component::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), TriggerHook> ||
                  !std::is_same_v<decltype(&T::onTriggerStay), TriggerHook> ||
                  !std::is_same_v<decltype(&T::onTriggerExit), TriggerHook>)
        m |= HookTrigger;
    if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), void (Component::*)(const Collision&)>)
        m |= HookCollision;
    return m;
}

// The single, immutable description of component type T.
template <class T> const TypeInfo& typeInfo() {
    static_assert(std::is_base_of_v<Component, T>);
    // Built once and kept at one address, which Engine::registerComponent stores in the component.
    // T::describe must not call typeInfo<T>(), as that would re-enter this initialization.
    static const TypeInfo info = [] {
        TypeInfo i;
        i.name = detail::demangledTypeName(typeid(T));
        i.type = typeid(T);
        // An abstract type, or one without a default constructor, gets no factory but can still be
        // described and serve as a base.
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            i.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        i.hooks = hookMask<T>();
        if constexpr (Describable<T>) {
            ComponentType<T> b(i);
            T::describe(b);
        }
        return i;
    }();
    return info;
}

template <class T> template <class B> ComponentType<T>& ComponentType<T>::base() {
    static_assert(std::is_base_of_v<B, T>);
    // Builds B's record first if needed. It already holds what B took from its own bases, so
    // naming the direct base is enough.
    const TypeInfo& b = typeInfo<B>();
    for (const FieldInfo& f : b.fields)
        info_.fields.push_back(f);
    for (const auto& [n, h] : b.messages)
        info_.messages.emplace(n, h);
    for (const auto& [n, h] : b.rpcs)
        info_.rpcs.emplace(n, h);
    // A check declared later replaces this one. The serialize hook is not taken over.
    if (!info_.check) info_.check = b.check;
    return *this;
}

} // namespace brix
