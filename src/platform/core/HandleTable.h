// Generation-checked slots behind the weak handles: a handle names a slot and the generation it
// was issued for; removing the target bumps the generation, so every old handle reads as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brix {

class HandleTable {
public:
    struct Issued {
        uint32_t index, generation;
    };

    Issued add(void* target) {
        uint32_t i;
        if (!free_.empty()) {
            i = free_.back();
            free_.pop_back();
        } else {
            i = static_cast<uint32_t>(slots_.size());
            slots_.push_back({});
        }
        slots_[i].target = target;
        return {i, slots_[i].generation};
    }
    void remove(uint32_t index) {
        if (index >= slots_.size()) return;
        slots_[index].target = nullptr;
        ++slots_[index].generation;
        free_.push_back(index);
    }
    void* get(uint32_t index, uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.target : nullptr;
    }
    size_t liveCount() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

} // namespace brix
