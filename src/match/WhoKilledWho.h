// The in-match event feed: short lines in the top-right corner saying who killed whom and who
// connected, left, joined a team or fell down, each shown for 3 seconds, at most three at once.
// Lives on the match's network object (it sends its lines to every client as the remote call
// "networkAddMessage"). Other components send it named messages: "AddKillNotification" (the
// killer's client, which also credits the career "Kills" and "XP"), "PlayerFellDown",
// "PlayerJoinedTeam" and "PlayerLeftRoom" (sent by itself on the master client).
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/GuiSkin.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brix {

class RoomMultiplayerMenu;

// One line of the feed.
struct WhoKillWho {
    std::string killer, killed, middleText;
    Color killerColor = Color::white(), killedColor = Color::white();
    float timer = 0.0f; // seconds left
    uint64_t serial = 0; // 1 for the first line this client showed, then counting up
};

class WhoKilledWho : public Component {
public:
    static constexpr size_t kMaxLines = 3;
    static constexpr float kLineSeconds = 3.0f;

    int playerKillXpReward = 100;
    GuiSkin guiSkin;
    std::vector<WhoKillWho> whoKillWho; // newest last
    uint64_t linesShown = 0;            // every line added so far
    ComponentRef<RoomMultiplayerMenu> rmm;

    struct Shared {
        int killsSave = 0; // the stored career kills at the last kill
    };

    void start() override;
    void update() override;
    void onGUI() override;

    void AddKillNotification(const std::string& killed);
    void PlayerJoinedRoom();
    void PlayerLeftRoom(const std::string& playerName);
    void PlayerJoinedTeam(const std::string& teamName);
    void PlayerFellDown(const std::string& playerName);
    void networkAddMessage(const std::string& killer, const std::string& killed,
                           const std::string& middleText, const std::string& teamName);

    // Service callbacks.
    void OnJoinedRoom();
    void OnLeftRoom();
    void OnPlayerEnteredRoom(PlayerRef player);
    void OnPlayerLeftRoom(PlayerRef player);
    void OnPlayerNicknameChanged();

    static void describe(ComponentType<WhoKilledWho>& t);

private:
    void send(const std::string& killer, const std::string& killed, const std::string& middleText,
              const std::string& teamName);
    void rememberNames();

    // Nicknames by actor, kept as members come and rename: the service forgets a member before
    // it reports the departure.
    std::map<int, std::string> names_;
};

} // namespace brix
