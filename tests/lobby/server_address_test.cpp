// The connection screen when the chosen region has no server address in the settings file.
#include "platform/net/EnetLink.h"
#include "platform/ui/Gui.h"
#include "support/FrontEnd.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

TEST(ServerAddress, ARegionWithoutAServerSaysSoOnTheConnectionScreen) {
    Harness::Options o = frontEndOptions(1);
    std::string error;
    std::optional<net::ServerDirectory> servers = net::ServerDirectory::parse("us = 127.0.0.1:9\n", error);
    ASSERT_TRUE(servers) << error;
    o.link = [d = *servers] { return std::make_unique<net::EnetLink>(d); };
    Harness h(o);
    loadOnAll(h, "Main");
    h.step(3);
    EXPECT_NE(Gui::of(h.engine(0)).findText("no server address for region 'eu'", GuiKind::Box), nullptr);
    EXPECT_EQ(Gui::of(h.engine(0)).findText("Connecting..."), nullptr);
    EXPECT_EQ(h.room(0).state(), net::ClientState::Disconnected) << "nothing was sent anywhere";
}

} // namespace
} // namespace brix::test
