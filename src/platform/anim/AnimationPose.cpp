// Animation: binding clip curves to bones and blending the states into the pose.
#include "platform/anim/Animation.h"

#include "platform/core/GameObject.h"

#include <algorithm>

namespace brix {

// Creates the state with its own copies of the clip's speed and wrap mode, so changing them leaves
// the shared clip alone. The returned reference survives growth of states_, which holds pointers.
// The fresh serial keeps a handle to an earlier state of the same name from matching this one.
AnimationState& Animation::makeState(const AnimationClipRef& c, std::string name) {
    auto s = std::make_unique<AnimationState>();
    s->owner_ = this;
    s->serial_ = nextSerial_++;
    s->name_ = std::move(name);
    s->clip_ = c;
    s->speed = c->speed;
    s->wrapMode = c->wrapMode;
    AnimationState& ref = *s;
    states_.push_back(std::move(s));
    bind(ref);
    return ref;
}

// Finds or adds the channel for one bone and kind; states that move the same bone share it, which
// is what lets them blend. The rest pose is captured only on creation, so binding another clip
// later does not mistake an animated pose for rest. Bindings store the returned index, so channels
// must keep their positions.
uint32_t Animation::channelFor(GameObject& bone, bool rotation) {
    for (uint32_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].rotation == rotation && channels_[i].bone == &bone) return i;
    Channel c;
    c.bone = ObjectRef(&bone);
    c.rotation = rotation;
    c.restRotation = bone.transform().localRotation();
    c.restPosition = bone.transform().localPosition();
    channels_.push_back(c);
    return static_cast<uint32_t>(channels_.size() - 1);
}

void Animation::bind(AnimationState& s) {
    s.bindings_.clear();
    const auto& curves = s.clip_->curves;
    for (uint32_t i = 0; i < curves.size(); ++i) {
        const std::string& path = curves[i].path;
        GameObject* bone = nullptr;
        if (path.empty() || path == ".") {
            bone = &gameObject();
        } else if (Transform* t = transform().find(path)) {
            bone = &t->gameObject();
        }
        if (!bone) continue; // a clip may name bones this model lacks
        // Rotation and position bind separately, so a clip that only rotates a bone takes no share
        // of its position.
        if (!curves[i].rotation.empty()) s.bindings_.push_back({channelFor(*bone, true), i});
        if (!curves[i].position.empty()) s.bindings_.push_back({channelFor(*bone, false), i});
    }
    applyMixing(s);
}

// Rebuilds active_ from bindings_, so the hierarchy is searched when the mixing changes and not in
// each evaluation.
void Animation::applyMixing(AnimationState& s) {
    s.active_.clear();
    for (const AnimationState::Binding& b : s.bindings_) {
        GameObject* bone = channels_[b.target].bone.get();
        bool pass = s.mixing_.empty();
        for (const AnimationState::Mix& m : s.mixing_) {
            GameObject* mb = m.bone.get();
            // An entry whose bone is gone matches nothing but still counts as a restriction, so
            // the state does not fall back to moving every bone.
            if (bone && mb && (bone == mb || (m.recursive && bone->transform().isChildOf(mb->transform()))))
                pass = true;
        }
        if (pass) s.active_.push_back(b);
    }
}

void AnimationState::addMixingTransform(Transform& bone, bool recursive) {
    mixing_.push_back({ObjectRef(&bone.gameObject()), recursive});
    if (owner_) owner_->applyMixing(*this);
}

// Drops every entry for the bone. Once the last entry is gone, the state moves all its bound bones
// again.
void AnimationState::removeMixingTransform(Transform& bone) {
    GameObject* o = &bone.gameObject();
    std::erase_if(mixing_, [o](const Mix& m) { return m.bone == o; });
    if (owner_) owner_->applyMixing(*this);
}

void Animation::sortByLayer() {
    // Stable insertion sort, highest layer first: a handful of states, no allocation once sized.
    order_.resize(states_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) {
        uint32_t v = i;
        size_t j = i;
        // Strictly less, so equal layers keep their order in states_: layers 0, 1, 0 give the
        // order 1, 0, 2.
        while (j > 0 && states_[order_[j - 1]]->layer < states_[v]->layer) {
            order_[j] = order_[j - 1];
            --j;
        }
        order_[j] = v;
    }
}

// Goes through the layers in three passes each: sum the weights per channel, add the weighted
// samples, then reduce what is left for lower layers. The sum must be complete before sampling, as
// the scaling depends on it.
void Animation::evaluate() {
    sortByLayer();
    for (Channel& c : channels_) {
        c.qx = c.qy = c.qz = c.qw = 0;
        c.position = Vec3::zero();
        c.total = 0;
        c.remaining = 1;
        c.layerSum = 0;
    }
    auto plays = [](const AnimationState& s) { return s.enabled && !s.pending_ && s.weight > 0.0f; };
    const size_t n = order_.size();
    for (size_t i = 0; i < n;) {
        const int layer = states_[order_[i]]->layer;
        size_t j = i;
        while (j < n && states_[order_[j]]->layer == layer)
            ++j;
        // What the layer's states ask for, per channel.
        bool any = false;
        for (size_t k = i; k < j; ++k) {
            const AnimationState& s = *states_[order_[k]];
            if (!plays(s)) continue;
            any = true;
            for (const AnimationState::Binding& b : s.active_)
                channels_[b.target].layerSum += s.weight;
        }
        if (any) {
            // Their share of what the layers above left.
            for (size_t k = i; k < j; ++k) {
                const AnimationState& s = *states_[order_[k]];
                if (!plays(s)) continue;
                const AnimationClip& clip = *s.clip_;
                const float t = clip.wrapTime(s.time, effectiveWrap(s));
                for (const AnimationState::Binding& b : s.active_) {
                    Channel& c = channels_[b.target];
                    if (c.remaining <= 0.0f) continue;
                    // If a higher layer took 0.25, remaining is 0.75; two states of weight 1 then
                    // have a layerSum of 2 and get 1 * 0.5 * 0.75 = 0.375 each.
                    const float w = s.weight * (c.layerSum > 1.0f ? 1.0f / c.layerSum : 1.0f) * c.remaining;
                    const AnimationClip::Curve& curve = clip.curves[b.curve];
                    if (c.rotation) {
                        Quat q = AnimationClip::sample(curve.rotation, t);
                        // q and -q are the same rotation but would cancel when summed, so each
                        // sample is flipped to the rest rotation's side first.
                        if (Quat::dot(q, c.restRotation) < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
                        c.qx += q.x * w;
                        c.qy += q.y * w;
                        c.qz += q.z * w;
                        c.qw += q.w * w;
                    } else {
                        c.position += AnimationClip::sample(curve.position, t) * w;
                    }
                    c.total += w;
                }
            }
            for (size_t k = i; k < j; ++k) {
                const AnimationState& s = *states_[order_[k]];
                if (!plays(s)) continue;
                for (const AnimationState::Binding& b : s.active_) {
                    Channel& c = channels_[b.target];
                    // Several states may share the channel. The first one here applies the sum and
                    // zeroes it, so the others skip: a sum of 0.6 leaves 0.4 once, not 0.16.
                    if (c.layerSum <= 0.0f) continue;
                    c.remaining *= 1.0f - std::min(c.layerSum, 1.0f);
                    c.layerSum = 0;
                }
            }
        }
        i = j;
    }
    for (Channel& c : channels_) {
        // No state contributed, so the bone's present pose stays instead of being reset to rest.
        if (c.total <= 0.0f) continue;
        GameObject* bone = c.bone.get();
        if (!bone) continue;
        // The shares taken and this remainder add up to 1, so the position needs no division: one
        // state at weight 0.6 leaves 0.4 for the rest pose.
        const float r = c.remaining;
        if (c.rotation) {
            const Quat& rest = c.restRotation;
            Quat q{c.qx + rest.x * r, c.qy + rest.y * r, c.qz + rest.z * r, c.qw + rest.w * r};
            bone->transform().setLocalRotation(q); // normalised there
        } else {
            bone->transform().setLocalPosition(c.position + c.restPosition * r);
        }
    }
}

} // namespace brix
