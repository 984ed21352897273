/*
 * Chains one add call per widget type onto the registry passed in; a new retained widget needs its
 * header included here and its own link in the chain before scene data can name it.
 */
#include "platform/ui/UiRegistry.h"

#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

namespace brix {

void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Text>()
        .add<Image>()
        .add<RawImage>()
        .add<Button>()
        .add<Toggle>()
        .add<Slider>()
        .add<Dropdown>()
        .add<InputField>()
        .add<ScrollRect>()
        .add<UiRect>();
}

} // namespace brix
