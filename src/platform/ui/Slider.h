// A value slider of the retained UI (volume, look sensitivity). The value always lies between
// the minimum and the maximum (a reversed range is taken the right way round) and is rounded
// when `wholeNumbers` is set; values read from data are brought into range the same way. A
// change of the value, also one caused by a new limit, notifies `onValueChanged`; the same value
// does not, and NaN (or an infinite limit) is ignored. setValueFromUser is a player's drag and needs the
// slider to be interactable, enabled and active.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace brix {

class Slider : public Selectable {
public:
    UiEvent<float> onValueChanged;

    float value() const { return fit(value_); }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    bool setValueFromUser(float v);

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);

    // Position of the value in the range, 0..1 (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    static void describe(ComponentType<Slider>& t) {
        t.base<Selectable>()
            .field("minValue", &Slider::min_)
            .field("maxValue", &Slider::max_)
            .field("wholeNumbers", &Slider::whole_)
            .field("value", &Slider::value_)
            .field("onValueChanged", &Slider::onValueChanged);
    }

private:
    float fit(float v) const;
    // Applies a change of the stored value or the limits and notifies when the value moved.
    void changed(float before, bool notify);

    float min_ = 0.0f, max_ = 1.0f;
    bool whole_ = false;
    float value_ = 0.0f;
};

} // namespace brix
