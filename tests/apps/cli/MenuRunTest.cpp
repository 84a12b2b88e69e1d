// A new player's first hour, scripted from the command line on one profile: runs that start at the
// real menu and play Food Court through its buttons, then a visit to the shop that spends what they
// earned on the first class for sale.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CliRun.h"

using namespace kestrel;
using test::Kestrel;
using test::ProfileValue;

TEST(MenuRun, MoneyEarnedOnFoodCourtBuysAClassInTheShopAndTheProfileKeepsIt) {
    test::TempDir tmp("kestrel-menu-run");
    const std::string profile = " --profile-dir " + (tmp.path() / "profile").string();
    // Without --map the autoplay goes through the menu: past the first run's tutorial prompt, then Start.
    int money = 0;
    for (int run = 0; run < 8 && money < 500; ++run) {
        auto r = Kestrel("play --headless --autoplay --seed " + std::to_string(7 + run) +
                         " --seconds 600 --report " + (tmp.path() / "r.json").string() + profile);
        ASSERT_EQ(r.code, 0) << r.out;
        auto report = test::ReadJson(tmp.path() / "r.json");
        ASSERT_TRUE(report.is_object()) << r.out;
        EXPECT_EQ(report["map"], "Food Court");
        money = std::stoi(ProfileValue(tmp.path() / "profile", "Money"));
    }
    ASSERT_GE(money, 500) << "a few missions pay for the first class";
    EXPECT_EQ(ProfileValue(tmp.path() / "profile", "GunsUnlocked"), ",0,,12,") << "the first run's loadout";
    EXPECT_EQ(ProfileValue(tmp.path() / "profile", "ClassUnlocked"), ",0,");

    // The shop: show class 1 (500 M) and buy it.
    std::ofstream(tmp.path() / "shop.jsonl") << R"({"t": 0.2, "console": "call Menu.ManagerMenu.OpenLoadout"}
{"t": 0.3, "console": "call Menu.ManagerMenu.ClassMoveRight"}
{"t": 0.4, "console": "call Menu.ManagerMenu.BuyClass"}
{"t": 0.6, "console": "get Menu.ManagerMenu.currentMoney"}
)";
    auto shop = Kestrel("play --headless --console --seconds 1 --input " + (tmp.path() / "shop.jsonl").string() + profile);
    ASSERT_EQ(shop.code, 0) << shop.out;
    EXPECT_EQ(ProfileValue(tmp.path() / "profile", "ClassUnlocked"), ",0,,1,");
    EXPECT_EQ(ProfileValue(tmp.path() / "profile", "CurrentClass"), "1");
    EXPECT_EQ(ProfileValue(tmp.path() / "profile", "Money"), std::to_string(money - 500));
}
