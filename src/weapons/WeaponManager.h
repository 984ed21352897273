// The local player's weapon holder. Every weapon of the catalogue is a child object of the
// holder with its WeaponScript, listed in slot order in `allWeapons` (slot = code number - 1,
// "[WEP01]" .. "[WEP25]"); exactly one is shown and used at a time. The holder takes the first
// weapon on creation, switches on the number keys, the scroll wheel and the held M and N keys,
// lets the player switch only to weapons the room allows (and, for most slots, that the player
// chose to carry), switches by itself when the room's allowed list changes (ChangeWep) or the
// gun game advances (ChangeWepGunGame), shows a notice when a weapon is refused, and flips the
// stored auto-fire setting on the O key. It registers itself as the match manager's
// `playerWeaponManager`; the look, crosshair, readouts and body animation read SelectedWeapon.
//
// Each frame: the O key (also while paused); nothing more while the time scale is below 0.01;
// the automatic switch if the match manager asks for one; SelectedWeapon; then, unless the
// match is a gun game or there is only one weapon, the direct selection (keys, or the slot the
// scroll search found last frame) and the scroll search for the next frame.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/input/Input.h"
#include "player/WeaponAim.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

class WeaponScript;

class WeaponManager : public Component, public WeaponAimSource {
public:
    static constexpr int kSlots = 25;
    static constexpr const char* kRefusal = "This Weapon Is Disabled In This Room !!!";

    float SwitchTime = 0.5f;
    ComponentRef<WeaponScript> SelectedWeapon;
    int32_t index = 0;
    AudioClipRef takeInAudio;
    std::vector<ComponentRef<WeaponScript>> allWeapons;
    float shownowepinroom = 0.0f;
    int32_t changewep = -1;
    int32_t index2 = 0;
    std::vector<ComponentRef<WeaponScript>> availableWeapons;
    bool canSwitch = false;

    // Class-wide: the player's chosen guns. The holder of the player's gun choices fills
    // `containsGun` while it exists; without it every gun counts as chosen.
    struct Shared {
        std::function<bool(std::string_view code)> containsGun;
    };

    void awake() override;
    void start() override;
    void update() override;
    void onGUI() override;
    Component* selectedWeapon() const override;

    // The stored "Autofire" setting (as WeaponScript::autoFire).
    bool autoFire() const;

    void TakeFirstWeapon(GameObject& weapon);
    Routine SwitchWeapons(ComponentRef<WeaponScript> current, ComponentRef<WeaponScript> next);
    // The automatic switch to the first entry of the room's allowed list.
    void ChangeWep();
    // The gun game's switch to the weapon of `code`.
    void ChangeWepGunGame(const std::string& code);
    static std::vector<std::string> SplitFirstWeapon(std::string_view text);

    // Whether the room's list holds the slot's code, and also the player's chosen guns.
    bool roomAllows(int slot) const;
    bool selectable(int slot) const;
    // The key that selects a slot (Key::None for the slots reached only by scrolling), and whether
    // a press of it would be taken now, room and choice permitting.
    static Key keyOf(int slot);
    bool keyAccepts(int slot) const;

    static void describe(ComponentType<WeaponManager>& t);

private:
    void directSelection();
    void scrollSearch(bool forward);
    // Starts the switch to `slot` from the current weapon and makes it current; false (with an
    // error) for a slot the catalogue does not hold, and false while the holder is put away.
    bool switchTo(int slot);
    void refuse() { shownowepinroom = 40.0f; }
    void playTakeIn();
    bool chosen(int slot) const;
    const std::string& allowedWeapons() const;
    bool gunGame() const;
    // The gun game's side of the switches: the rung a new body starts on, and the end of the
    // advance that asked for a switch.
    void equipGunGameRung();
    void gunGameSwitched();

    ComponentRef<class AudioSource> audio_;
};

} // namespace brix
